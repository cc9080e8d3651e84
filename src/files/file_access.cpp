#include "files/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/stop.h"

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

// The largest old file an in-place rewrite keeps in memory to restore.
constexpr off_t kMaxKeptBytes = off_t{16} << 20;

bool WriteAt(int fd, std::span<const uint8_t> bytes, std::size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The PID in a name of the form TARGET~PID-N, or 0.
pid_t TemporaryOwner(std::string_view name) {
  std::size_t tilde = name.rfind('~');
  if (tilde == std::string_view::npos) return 0;
  std::string_view target = name.substr(0, tilde), tail = name.substr(tilde + 1);
  bool ours = target.size() > 4 && (target.ends_with(".TPS") || target.ends_with(".png"));
  std::size_t dash = tail.find('-');
  if (!ours || dash == std::string_view::npos || !AllDigits(tail.substr(0, dash)) || !AllDigits(tail.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(tail.substr(0, dash))));
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  int err = errno;
  while (dirent* e = ::readdir(d)) {
    pid_t owner = TemporaryOwner(e->d_name);
    if (owner <= 0 || Running(owner)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
  errno = err;
}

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
  inPlace_ = false;
  old_.clear();
  errno = err;
}

bool FileReplacer::OpenInPlace() {
  int fd = ::open(target_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxKeptBytes) {
    ::close(fd);
    errno = EACCES;
    return false;
  }
  try {
    old_.assign(static_cast<std::size_t>(st.st_size), 0);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    errno = ENOMEM;
    return false;
  }
  std::size_t got = 0;
  while (got < old_.size()) {
    ssize_t n = ::pread(fd, old_.data() + got, old_.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n == 0 ? EIO : errno;  // it shrank, or cannot be read
      ::close(fd);
      old_.clear();
      errno = err;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  fd_ = fd;
  inPlace_ = true;
  return true;
}

bool FileReplacer::CommitInPlace(std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  bool cut = false;
  bool written = WriteAt(fd_, bytes, done);
  if (written && bytes.size() < old_.size()) {
    cut = true;
    written = ::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0;
  }
  written = written && ::fsync(fd_) == 0;
  if (!written) {
    // Only bytes that were written are written back, so the restore needs
    // no room the old file did not have.
    int err = errno;
    std::size_t restored = 0;
    std::span<const uint8_t> old(old_);
    WriteAt(fd_, cut ? old : old.first(std::min(done, old_.size())), restored);
    if (::ftruncate(fd_, static_cast<off_t>(old_.size())) == 0) ::fsync(fd_);
    errno = err;
  }
  int fd = fd_;
  fd_ = -1;
  written = ::close(fd) == 0 && written;
  int err = errno;
  inPlace_ = false;
  old_.clear();
  errno = err;
  return written;
}

bool FileReplacer::Create(const std::string& name, SweptFolders* swept) {
  Discard();
  existing_ = false;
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
    existing_ = true;
  } else if (errno != ENOENT) {
    return false;
  }
  std::string dir = DirectoryOf(target_);
  if (swept == nullptr || swept->dirs.insert(dir).second) RemoveStaleTemporaries(dir);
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
    if (errno == EEXIST) continue;
    bool noRoom = errno == EACCES || errno == EPERM || errno == ENOSPC || errno == EDQUOT;
    int err = errno;
    if (existing && noRoom && OpenInPlace()) return true;
    errno = err;
    return false;
  }
  return false;
}

bool FileReplacer::Commit(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  if (inPlace_) return CommitInPlace(bytes);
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
  if (!written) {
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    // In a folder with the sticky bit (such as /tmp) another user's file
    // may not be replaced, though it may be writable to us.
    bool refused = errno == EPERM || errno == EACCES;
    Discard();
    return refused && existing_ && OpenInPlace() && CommitInPlace(bytes);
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

HeapBlock::HeapBlock(std::size_t size) {
  try {
    bytes_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    RuntimeError(203, "HeapBlock");
  }
}

}  // namespace orvex
