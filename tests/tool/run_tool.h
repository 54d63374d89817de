// Runs the built `quorlin` tool as a user at a shell would, in a scratch
// folder of its own, and gives back its exit status and what it printed.
#ifndef QUORLIN_TESTS_TOOL_RUN_TOOL_H
#define QUORLIN_TESTS_TOOL_RUN_TOOL_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace quorlin_test {

// The words `first`, then `middle`, then `last`: a command line built from a
// table row's options and a fixture's path.
inline std::vector<std::string> Words(std::vector<std::string> first,
                                      const std::vector<std::string> &middle,
                                      const std::vector<std::string> &last = {}) {
  first.insert(first.end(), middle.begin(), middle.end());
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

struct ToolResult {
  int status;       // exit status, or -1 when the tool did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
  int signal = 0;   // the signal that ended the tool, or 0
};

// Each test gets a fresh folder, removed afterwards; paths are inside it.
class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "quorlin_tool_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string &name) const { return folder_ + "/" + name; }

  // Writes a fixture file and returns its path.
  std::string Write(const std::string &name, const std::string &content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }

  std::string Read(const std::string &path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Names in the folder, so a test can see that no temporary file was left.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs `quorlin args...` with `input` on standard input.
  ToolResult Run(const std::vector<std::string> &args, const std::string &input = "") const {
    return Finish(Start(args, input));
  }

  // Starts `quorlin args...` and returns its process id (-1 when it could not
  // start) for Finish; meanwhile a test can look at it or send it a signal.
  pid_t Start(const std::vector<std::string> &args, const std::string &input = "") const {
    const std::string in = Path(".stdin"), out = Path(".stdout"), err = Path(".stderr");
    Write(".stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Read and write: a FIFO opened so neither waits for the other end, and
    // the tool never sees its end while the tool itself holds it open.
    const std::string &stdin_path = stdin_path_.empty() ? in : stdin_path_;
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(),
                                     stdin_path_.empty() ? O_RDONLY : O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (int fd : closed_streams_) posix_spawn_file_actions_addclose(&actions, fd);
    // The signals the tests send, at their default action even where this
    // process ignores them (a run under nohup).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> words = launcher_;
#ifdef QUORLIN_TOOL_EMULATOR
    // A tool built for another processor starts under the emulator the
    // tests themselves run under.
    for (const char *word : {QUORLIN_TOOL_EMULATOR}) words.push_back(word);
#endif
    words.push_back(QUORLIN_TOOL);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char **v = environ; *v != nullptr; ++v) variables.push_back(*v);
    variables.insert(variables.end(), environment_.begin(), environment_.end());
    std::vector<char *> envp;
    for (std::string &v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << QUORLIN_TOOL;
      return -1;
    }
    return pid;
  }

  ToolResult Finish(pid_t pid) const {
    ToolResult result{-1, "", ""};
    if (pid < 0) return result;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    const std::string in = Path(".stdin"), out = Path(".stdout"), err = Path(".stderr");
    result.out = Read(out);
    result.err = Read(err);
    for (const std::string &name : {in, out, err}) std::filesystem::remove(name);
    return result;
  }

  // Bad input: status 2, nothing on standard output, and one line on
  // standard error that contains `mention`.
  void ExpectRefused(const std::vector<std::string> &args, const std::string &mention,
                     const std::string &input = "") const {
    const ToolResult r = Run(args, input);
    std::string call;
    for (const std::string &a : args) call += " " + a;
    EXPECT_EQ(r.status, 2) << "quorlin" << call;
    EXPECT_EQ(r.out, "") << "quorlin" << call;
    EXPECT_NE(r.err.find(mention), std::string::npos) << "quorlin" << call << ": " << r.err;
    EXPECT_EQ(r.err.rfind("quorlin: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }

  // A sparse file of `size` bytes (zeros), with `content` written at `offset`.
  std::string Sparse(const std::string &name, uint64_t size, uint64_t offset,
                     const std::string &content) const {
    const std::string path = Path(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    EXPECT_EQ(pwrite(fd, content.data(), content.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(content.size()));
    close(fd);
    return path;
  }

  // A program and its first words that start the tool in Run, followed by the
  // tool's path and arguments (for example a shell that limits its memory).
  std::vector<std::string> launcher_;
  // Standard streams (0, 1, 2) the tool starts with closed.
  std::vector<int> closed_streams_;
  // NAME=VALUE settings added to the tool's environment.
  std::vector<std::string> environment_;
  // A file (a FIFO) to open for standard input instead of the `input` text.
  std::string stdin_path_;

 private:
  std::string folder_;
};

}  // namespace quorlin_test

#endif
