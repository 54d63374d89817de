// Runs the built `quorlin` tool as a user at a shell would, in a scratch
// folder of its own, and gives back its exit status and what it printed.
#ifndef QUORLIN_TESTS_TOOL_RUN_TOOL_H
#define QUORLIN_TESTS_TOOL_RUN_TOOL_H

#include <fcntl.h>
#include <gtest/gtest.h>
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
    const std::string in = Path(".stdin"), out = Path(".stdout"), err = Path(".stderr");
    Write(".stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result{-1, "", ""};
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << QUORLIN_TOOL;
      return result;
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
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

 private:
  std::string folder_;
};

}  // namespace quorlin_test

#endif
