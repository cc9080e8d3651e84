#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "platform/stop.h"
#include "shell/program.h"

namespace orvex {
namespace {

// A name with a NUL in it would silently reach a different file.
bool UsableName(const std::string& name) { return name.find('\0') == std::string::npos; }

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The directory part of a path, "." when it has none.
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link is saved through: the file it names is replaced, the link stays.
std::string ThroughLinks(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* real = ::realpath(name.c_str(), nullptr);
  if (real == nullptr) return name;  // a dangling link is replaced itself
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace

int IoErrorNumber(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EBADF: return 6;
    case EROFS: return 150;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 101;
    default: return 100;
  }
}

FileReader::~FileReader() { CloseQuietly(fd_); }

bool FileReader::Open(const std::string& name) {
  CloseQuietly(fd_);
  if (!UsableName(name)) return false;
  // Non-blocking, so a pipe of that name is refused instead of waited on.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool FileReader::Read(std::span<uint8_t> into, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return false;
  while (got < into.size()) {
    ssize_t n = ::read(fd_, into.data() + got, into.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

int FileReader::Close() {
  if (fd_ < 0) return IoErrorNumber(EBADF);
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : IoErrorNumber(errno);
}

FileReplacer::~FileReplacer() { Discard(); }

void FileReplacer::Discard() {
  int err = errno;  // the cause of the failure, for the caller's report
  CloseQuietly(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  errno = err;
}

bool FileReplacer::Create(const std::string& name) {
  Discard();
  if (!UsableName(name)) return false;
  target_ = ThroughLinks(name);
  // An existing file must be one we may write, as rewriting it in place
  // would need; it keeps its permissions.
  mode_t mode = 0666;
  bool existing = false;
  int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (probe >= 0) {
    struct stat st {};
    bool regular = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
    ::close(probe);
    if (!regular) return false;
    mode = st.st_mode & 07777;
    existing = true;
  } else if (errno != ENOENT) {
    return false;
  }
  // The new file lies in the same directory, so the rename cannot cross
  // file systems.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = target_ + "~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = temp;
      if (existing) ::fchmod(fd_, mode);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool FileReplacer::Commit(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Discard();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  bool written = ::fsync(fd_) == 0;
  int fd = fd_;
  fd_ = -1;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  temp_.clear();
  // The rename itself reaches the disk with the directory; the file's
  // content already has.
  int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

HeapBlock::HeapBlock(Program& p, std::size_t size) : p_(p) {
  try {
    bytes_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    RuntimeError(203, "HeapBlock");
  }
  p_.state.imageBuffer = &bytes_;
}

HeapBlock::~HeapBlock() { p_.state.imageBuffer = nullptr; }

}  // namespace orvex
