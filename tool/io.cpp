#include "tool/io.h"

#include <fcntl.h>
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

bool WriteAllTo(int fd, const Bytes &data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A FIFO or a device (/dev/null, a terminal) is written as it is: there is
// no file to replace, and renaming over it would put a plain file in its place.
void WriteToSpecialFile(const std::string &path, const Bytes &data) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  const bool written = WriteAllTo(fd, data);
  const int error = errno;
  if (close(fd) != 0 || !written) Fail("cannot write", path, written ? errno : error);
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

void ReplaceRegularFile(const std::string &path, const std::string &target, const Bytes &data,
                        const struct stat *existing) {
  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = FolderOf(target) + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) Fail("cannot create a temporary file beside", path, errno);
  if (existing != nullptr) {
    // Keep the replaced file's owner where we may (root replacing a user's
    // file); a plain user cannot give a file away, and needs not.
    if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // Then the new file is ours, as any file we create.
    }
  }
  const mode_t mode = existing != nullptr ? (existing->st_mode & 0777) : NewFileMode();
  bool ok = WriteAllTo(fd, data) && fchmod(fd, mode) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    Fail("cannot write", path, error);
  }
}

}  // namespace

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
  Bytes data;
  data.reserve(size > 0 ? static_cast<size_t>(size) : kChunkBytes);
  for (;;) {
    const size_t held = data.size();
    // Read one byte past the limit at most, to tell "exactly the limit" from "more".
    const uint64_t room = limit + 1 - held;
    const size_t want = room < kChunkBytes ? static_cast<size_t>(room) : kChunkBytes;
    data.resize(held + want);
    const size_t got = ReadUpTo(file.get(), path, data.data() + held, want);
    data.resize(held + got);
    if (data.size() > limit) throw too_large();
    if (got < want) return data;
  }
}

void WriteOutput(const std::string &path, const Bytes &data) {
  if (IsStandardStream(path)) {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size()) {
      throw InputError("cannot write standard output: " + Reason(errno));
    }
    return;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) Fail("cannot write", path, errno);
    ReplaceRegularFile(path, path, data, nullptr);
    return;
  }
  if (S_ISDIR(st.st_mode)) Fail("cannot write", path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    WriteToSpecialFile(path, data);
    return;
  }
  // Replace the file a symbolic link points at, not the link.
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) Fail("cannot write", path, errno);
  ReplaceRegularFile(path, resolved, data, &st);
}

}  // namespace quorlin_tool
