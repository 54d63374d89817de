#include "tool/io.h"

#include <fcntl.h>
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

}  // namespace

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
  std::string temporary = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
  fd_ = mkstemp(temporary.data());
  if (fd_ < 0) Fail("cannot create a temporary file beside", path, errno);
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
    unlink(temporary_.c_str());
    Fail("cannot write", path, error);
  }
}

Output::~Output() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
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
  if (close(fd) != 0) Fail("cannot write", path_, errno);
  if (temporary_.empty()) return;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot write", path_, errno);
  temporary_.clear();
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

size_t ReadUpTo(std::FILE *file, const std::string &path, uint8_t *buffer, size_t n) {
  const size_t got = std::fread(buffer, 1, n, file);
  if (got < n && std::ferror(file)) Fail("cannot read", path, errno);
  return got;
}

Bytes ReadAll(const std::string &path, uint64_t limit, const std::string &why) {
  const File file = OpenInput(path);
  const auto too_large = [&] {
    return InputError(Quoted(path) + " has more than " + std::to_string(limit) + " bytes, " + why);
  };
  const int64_t size = RegularFileSize(file.get());
  if (size > 0 && static_cast<uint64_t>(size) > limit) throw too_large();
  // A regular file goes into one buffer of its size, so it is held once; the
  // buffer grows only for a pipe, or a file that grows while it is read.
  Bytes data(size > 0 ? static_cast<size_t>(size) : 0);
  size_t held = ReadUpTo(file.get(), path, data.data(), data.size());
  if (held < data.size()) {
    data.resize(held);
    return data;
  }
  if (size > 0) {
    // The whole file is in; one byte more tells whether it has grown.
    uint8_t probe;
    if (ReadUpTo(file.get(), path, &probe, 1) == 0) return data;
    data.push_back(probe);
    held = data.size();
  }
  for (;;) {
    // Read one byte past the limit at most, to tell "exactly the limit" from "more".
    const uint64_t room = limit + 1 - held;
    const size_t want = room < kChunkBytes ? static_cast<size_t>(room) : kChunkBytes;
    data.resize(held + want);
    const size_t got = ReadUpTo(file.get(), path, data.data() + held, want);
    held += got;
    data.resize(held);
    if (held > limit) throw too_large();
    if (got < want) return data;
  }
}

void WriteOutput(const std::string &path, const Bytes &data) {
  Output out(path);
  out.Write(data.data(), data.size());
  out.Commit();
}

}  // namespace quorlin_tool
