#include "tool/io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quorlin_tool {
namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string &what, const std::string &path, int error) {
  throw InputError(what + " " + Quoted(path) + ": " + Reason(error));
}

bool WriteAllTo(int fd, const uint8_t *data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The signals after which a temporary file is removed: the ones that end a
// process by default and that a person or a system sends to stop a program
// (SIGXFSZ: the output passed the file size limit).
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};

// The temporary file being written, for the signal handler, which may
// neither allocate nor take a lock: a fixed buffer, set and cleared with
// the signals blocked. The tool writes one output at a time.
char temporary_for_signals[PATH_MAX];
volatile sig_atomic_t temporary_registered = 0;

extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  if (temporary_registered) unlink(temporary_for_signals);
  // The default action, so that the parent sees the process end by this
  // signal, as it would have without the handler; the signal is blocked
  // until the handler returns, and is then delivered.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal_number : kEndingSignals) {
    struct sigaction old;
    if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal_number, &action, nullptr);
  }
}

// The ending signals held back for a scope, so that the handler never sees
// the temporary file half registered, or registered after it was renamed.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kEndingSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld &) = delete;
  EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

 private:
  sigset_t before_;
};

// ".NAME.quorlin-tmp.XXXXXX" beside the target, the name cut short where
// the whole would pass the system's limit for one name.
std::string TemporaryPattern(const std::string &target) {
  const std::string ending = ".quorlin-tmp.XXXXXX";
  std::string name = NameOf(target);
  const size_t room = NAME_MAX - 1 - ending.size();
  if (name.size() > room) name.resize(room);
  return FolderOf(target) + "/." + name + ending;
}

// After a rename, the folder's entry reaches the disk only when the folder is
// synced. The new file is in place whatever this gives, so a failure (a file
// system that cannot sync folders) is not reported as a failure to write.
void SyncFolderOf(const std::string &target) {
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const int synced = fsync(folder);
  (void)synced;
  close(folder);
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // O_PATH: a descriptor that holds the place and refers to no open file,
    // so read() and write() on it fail with EBADF. open() gives the lowest
    // free number, which is fd since the ones below it are open by now.
    int held = open("/dev/null", O_PATH);
    if (held < 0) held = open("/", O_PATH);
    if (held != fd) {
      std::fprintf(stderr, "quorlin: cannot hold the place of closed descriptor %d: %s\n", fd,
                   Reason(errno).c_str());
      std::exit(2);
    }
  }
}

Output::Output(const std::string &path) : path_(path) {
  if (IsStandardStream(path)) return;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Fail("cannot write", path, errno);
  if (exists && S_ISDIR(st.st_mode)) Fail("cannot write", path, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // A FIFO or a device (/dev/null, a terminal) is written as it is: there
    // is no file to replace, and renaming over it would put a plain file in
    // its place.
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("cannot open", path, errno);
    return;
  }
  target_ = path;
  if (exists) {
    // Replace the file a symbolic link points at, not the link.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) Fail("cannot write", path, errno);
    target_ = resolved;
  }
  std::string temporary = TemporaryPattern(target_);
  if (temporary.size() >= sizeof temporary_for_signals) {
    Fail("cannot create a temporary file beside", path, ENAMETOOLONG);
  }
  CatchEndingSignals();
  {
    const EndingSignalsHeld held;
    fd_ = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd_ < 0) Fail("cannot create a temporary file beside", path, errno);
    std::memcpy(temporary_for_signals, temporary.c_str(), temporary.size() + 1);
    temporary_registered = 1;
  }
  temporary_ = temporary;
  if (exists) {
    // Keep the replaced file's owner where we may (root replacing a user's
    // file); a plain user cannot give a file away, and needs not: the new
    // file is then ours, as any file we create.
    const int kept_owner = fchown(fd_, st.st_uid, st.st_gid);
    (void)kept_owner;
  }
  if (fchmod(fd_, exists ? (st.st_mode & 0777) : NewFileMode()) != 0) {
    const int error = errno;
    close(fd_);  // a constructor that throws has no destructor run
    RemoveTemporary();
    Fail("cannot write", path, error);
  }
}

Output::~Output() {
  if (fd_ >= 0) close(fd_);
  RemoveTemporary();
}

void Output::RemoveTemporary() {
  if (temporary_.empty()) return;
  const EndingSignalsHeld held;
  unlink(temporary_.c_str());
  temporary_registered = 0;
  temporary_.clear();
}

void Output::Write(const uint8_t *data, size_t n) {
  if (fd_ < 0) {
    if (std::fwrite(data, 1, n, stdout) != n) StandardOutputFailed(errno);
    return;
  }
  if (!WriteAllTo(fd_, data, n)) Fail("cannot write", path_, errno);
}

void Output::Commit() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // The data reaches the disk before the name does: renamed first, a crash
  // could leave path naming a file whose blocks were never written.
  const bool synced = temporary_.empty() || fsync(fd) == 0;
  const int sync_error = errno;
  if (close(fd) != 0) Fail("cannot write", path_, errno);
  if (!synced) Fail("cannot write", path_, sync_error);
  if (temporary_.empty()) return;
  {
    const EndingSignalsHeld held;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot write", path_, errno);
    temporary_registered = 0;
    temporary_.clear();
  }
  SyncFolderOf(target_);
}

void FlushStandardOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) StandardOutputFailed(errno);
}

void StandardOutputFailed(int error) {
  // Drop what is still buffered, so that the exit's flush neither fails
  // again nor writes half a line after the message.
  __fpurge(stdout);
  std::clearerr(stdout);
  throw InputError("cannot write standard output: " + Reason(error));
}

bool IsStandardStream(const std::string &path) { return path.empty() || path == "-"; }

std::string Quoted(const std::string &path) {
  return IsStandardStream(path) ? "standard input" : "'" + path + "'";
}

void CloseFile::operator()(std::FILE *file) const {
  if (file != stdin && file != stdout && file != stderr) std::fclose(file);
}

File OpenInput(const std::string &path) {
  if (IsStandardStream(path)) return File(stdin);
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open", path, errno);
  return File(file);
}

int64_t RegularFileSize(std::FILE *file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

InputState StateOf(int fd) {
  struct stat st;
  InputState state;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return state;
  state.regular = true;
  state.size = st.st_size;
  state.modified = st.st_mtim;
  return state;
}

void ExpectUnchanged(int fd, const std::string &path, const InputState &before) {
  if (!before.regular) return;
  const InputState after = StateOf(fd);
  if (after.size != before.size) {
    throw InputError(Quoted(path) + " changed while it was read: " + std::to_string(before.size) +
                     " bytes at the start, " + std::to_string(after.size) + " at the end");
  }
  if (after.modified.tv_sec != before.modified.tv_sec ||
      after.modified.tv_nsec != before.modified.tv_nsec) {
    throw InputError(Quoted(path) + " changed while it was read: written to, at the same size");
  }
}

size_t ReadUpTo(std::FILE *file, const std::string &path, uint8_t *buffer, size_t n) {
  const size_t got = std::fread(buffer, 1, n, file);
  if (got < n && std::ferror(file)) Fail("cannot read", path, errno);
  return got;
}

namespace {

Bytes ReadWhole(std::FILE *file, const std::string &path, uint64_t limit, const std::string &why) {
  const auto too_large = [&] {
    return InputError(Quoted(path) + " has more than " + std::to_string(limit) + " bytes, " + why);
  };
  const int64_t size = RegularFileSize(file);
  if (size > 0 && static_cast<uint64_t>(size) > limit) throw too_large();
  // A regular file goes into one buffer of its size, so it is held once; the
  // buffer grows only for a pipe, or a file that grows while it is read.
  Bytes data(size > 0 ? static_cast<size_t>(size) : 0);
  size_t held = ReadUpTo(file, path, data.data(), data.size());
  if (held < data.size()) {
    data.resize(held);
    return data;
  }
  if (size > 0) {
    // The whole file is in; one byte more tells whether it has grown.
    uint8_t probe;
    if (ReadUpTo(file, path, &probe, 1) == 0) return data;
    data.push_back(probe);
    held = data.size();
  }
  for (;;) {
    // Read one byte past the limit at most, to tell "exactly the limit" from "more".
    const uint64_t room = limit + 1 - held;
    const size_t want = room < kChunkBytes ? static_cast<size_t>(room) : kChunkBytes;
    data.resize(held + want);
    const size_t got = ReadUpTo(file, path, data.data() + held, want);
    held += got;
    data.resize(held);
    if (held > limit) throw too_large();
    if (got < want) return data;
  }
}

}  // namespace

Bytes ReadAll(const std::string &path, uint64_t limit, const std::string &why) {
  const File file = OpenInput(path);
  const InputState before = StateOf(fileno(file.get()));
  Bytes data = ReadWhole(file.get(), path, limit, why);
  ExpectUnchanged(fileno(file.get()), path, before);
  return data;
}

void WriteOutput(const std::string &path, const Bytes &data) {
  Output out(path);
  out.Write(data.data(), data.size());
  out.Commit();
}

}  // namespace quorlin_tool
