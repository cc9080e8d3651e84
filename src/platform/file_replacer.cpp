#include "platform/file_replacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/temporary_files.h"

namespace orvex {
namespace {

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

// A link is written through: the file it names is replaced, the link stays.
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

bool WriteAt(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FileReplacer::~FileReplacer() { Discard(); }

bool FileReplacer::Fail(int err) { return Refuse(std::strerror(err), err); }

bool FileReplacer::Refuse(const std::string& why, int err) {
  error_ = why;
  errno = err;
  return false;
}

void FileReplacer::Discard() {
  int err = errno;  // the cause of the failure, for the caller's report
  if (inPlace_ && fd_ >= 0) {
    off_t end = ::lseek(fd_, 0, SEEK_CUR);
    RestoreInPlace(end < 0, end < 0 ? 0 : static_cast<std::size_t>(end));
  }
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

// Only bytes that were written are written back, so the restore needs no
// room the old file did not have.
void FileReplacer::RestoreInPlace(bool whole, std::size_t written) {
  int err = errno;
  std::span<const uint8_t> old(old_);
  WriteAt(fd_, whole ? old : old.first(std::min(written, old_.size())));
  if (::ftruncate(fd_, static_cast<off_t>(old_.size())) == 0) ::fsync(fd_);
  errno = err;
}

bool FileReplacer::CommitInPlace() {
  off_t end = ::lseek(fd_, 0, SEEK_CUR);
  bool written = !failed_ && end >= 0;
  bool cut = false;
  if (written && static_cast<std::size_t>(end) < old_.size()) {
    cut = true;
    written = ::ftruncate(fd_, end) == 0;
  }
  written = written && ::fsync(fd_) == 0;
  int err = errno;
  if (!written) RestoreInPlace(cut || end < 0, end < 0 ? 0 : static_cast<std::size_t>(end));
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  inPlace_ = false;
  old_.clear();
  if (!written) return failed_ ? Refuse(error_, err) : Fail(err);
  return true;
}

// The new file is complete but may not take the old one's place: its
// bytes go over the old file instead.
bool FileReplacer::CopyInPlace() {
  int in = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0 || !OpenInPlace()) {
    int err = errno;
    CloseQuietly(in);
    Discard();
    return Fail(err);
  }
  std::array<uint8_t, 1 << 16> buffer;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      Fail(errno);
    }
    if (n <= 0 || !Write(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)))) break;
  }
  ::close(in);
  ::unlink(temp_.c_str());
  temp_.clear();
  return CommitInPlace();
}

bool FileReplacer::Create(const std::string& name, SweptFolders* swept) {
  Discard();
  existing_ = false;
  failed_ = false;
  error_.clear();
  // A name with a NUL in it would silently reach a different file.
  if (name.find('\0') != std::string::npos) return Fail(EINVAL);
  target_ = ThroughLinks(name);
  // Looked at first, so that no FIFO or device is ever opened.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? Fail(EISDIR) : Refuse("not a regular file", EINVAL);
  // An existing file must be one we may write, as rewriting it in place
  // would need; it keeps its permissions.
  mode_t mode = 0666;
  int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (probe >= 0) {
    bool regular = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
    ::close(probe);
    if (!regular) return Refuse("not a regular file", EINVAL);
    mode = st.st_mode & 07777;
    existing_ = true;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  std::string dir = DirectoryOf(target_);
  if (swept == nullptr || swept->dirs.insert(dir).second) RemoveStaleTemporaries(dir);
  // The new file lies in the same directory, so the rename cannot cross
  // file systems.
  std::size_t slash = target_.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const uint64_t host = ThisHost();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = folder + TemporaryName(host, ::getpid(), attempt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = temp;
      if (existing_) ::fchmod(fd_, mode);
      return true;
    }
    if (errno == EEXIST) continue;
    int err = errno;
    bool noRoom = err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT || err == EROFS;
    if (existing_ && noRoom && OpenInPlace()) return true;
    return Fail(err);
  }
  return Fail(EEXIST);
}

bool FileReplacer::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Fail(EBADF);
  if (failed_) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return Fail(n == 0 ? EIO : errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FileReplacer::Commit() {
  if (fd_ < 0) return error_.empty() ? Fail(EBADF) : false;
  if (inPlace_) return CommitInPlace();
  if (failed_) {
    Discard();
    return false;
  }
  bool written = ::fsync(fd_) == 0;
  int fd = fd_;
  fd_ = -1;
  written = ::close(fd) == 0 && written;
  if (!written) {
    Fail(errno);
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    // In a folder with the sticky bit (such as /tmp) another user's file
    // may not be replaced, though it may be writable to us.
    int err = errno;
    if ((err == EPERM || err == EACCES) && existing_) return CopyInPlace();
    Fail(err);
    Discard();
    return false;
  }
  temp_.clear();
  // The rename itself reaches the disk with the directory; the file's
  // content already has. Until the directory is synced the new file is not
  // known to stay (in a browser's storage that has filled up it does not);
  // a file system that cannot sync directories has nothing to sync.
  int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  bool kept = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
  int err = errno;
  ::close(dir);
  return kept || Fail(err);
}

}  // namespace orvex
