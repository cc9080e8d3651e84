#include "system/file_replacer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "system/fd_io.h"
#include "system/temporary_files.h"

namespace orvex {
namespace {

// The largest old file an in-place rewrite keeps in memory to restore.
constexpr off_t kMaxKeptBytes = off_t{16} << 20;

// The folder part of a path with its slash, "" when it has none.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string DirectoryOf(const std::string& path) {
  std::string folder = FolderOf(path);
  return folder.empty() ? "." : folder;
}

// A link is written through: the file it names is replaced, or made where
// the link points when it is not there yet, and the link stays.
std::string ThroughLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0) return path;
    to.resize(static_cast<std::size_t>(n));
    path = to.front() == '/' ? to : FolderOf(path) + to;
  }
  return path;  // a loop of links: the open fails as it would
}

// Why no new file may be made beside an old one, or filled, where the old
// one could still be rewritten in place.
bool NoRoomBeside(int err) { return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT || err == EROFS; }
bool NoRoom(int err) { return err == ENOSPC || err == EDQUOT; }

// Opens an existing file to write, waiting a while for the holder of a
// lease on it to let it go (the open breaks the lease).
int OpenExisting(const std::string& path, int flags) {
  constexpr int kLeaseWaits = 300;  // 10 ms each
  for (int wait = 0;; ++wait) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != EWOULDBLOCK || wait == kLeaseWaits) return fd;
    ::usleep(10000);
  }
}

// True when another open file holds an exclusive lock on `fd`'s file, as a
// session recording into it does.
bool LockedByAnother(int fd) {
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

}  // namespace

FileReplacer::~FileReplacer() { Discard(); }

bool FileReplacer::SetError(int err) { return SetError(std::strerror(err), err); }

bool FileReplacer::SetError(const std::string& why, int err) {
  error_ = why;
  errno = err;
  return false;
}

void FileReplacer::ForgetTemporary() {
  ReleaseTemporary(std::exchange(tempSlot_, -1));
  temp_.clear();
}

bool FileReplacer::Undo() {
  if (!failed_) SetError(errno);  // a failed write has said why already
  Discard();
  return false;
}

void FileReplacer::Discard() {
  int err = errno;  // the cause of the failure, for the caller's report
  if (inPlace_ && fd_ >= 0) RestoreInPlace();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(temp_.c_str());
  ForgetTemporary();
  inPlace_ = false;
  old_.clear();
  errno = err;
}

bool FileReplacer::OpenInPlace() {
  int fd = OpenExisting(target_, O_RDWR);
  if (fd < 0) return false;
  auto refuse = [&](int err) {
    ::close(fd);
    old_.clear();
    errno = err;
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxKeptBytes) return refuse(EACCES);
  try {
    old_.assign(static_cast<std::size_t>(st.st_size), 0);
  } catch (const std::bad_alloc&) {
    return refuse(ENOMEM);
  }
  std::size_t got = 0;
  if (!ReadAll(fd, old_, got)) return refuse(errno);
  // A file that shrank meanwhile cannot be kept.
  if (got < old_.size() || ::lseek(fd, 0, SEEK_SET) != 0) return refuse(EIO);
  fd_ = fd;
  inPlace_ = true;
  return true;
}

// The old contents go back over the old file's own extent, so the restore
// needs no room the old file did not have.
void FileReplacer::RestoreInPlace() {
  if (::lseek(fd_, 0, SEEK_SET) == 0) WriteAll(fd_, old_);
  if (::ftruncate(fd_, static_cast<off_t>(old_.size())) == 0) ::fsync(fd_);
}

bool FileReplacer::CommitInPlace() {
  // A new file shorter than the old one is cut to its length.
  off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (failed_ || end < 0 || ::ftruncate(fd_, end) != 0 || ::fsync(fd_) != 0) return Undo();
  inPlace_ = false;
  old_.clear();
  // Written by its owner or by root, a file keeps its set-ID bits; a sprite
  // file has no use for them.
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && (st.st_mode & 06000) != 0) ::fchmod(fd_, st.st_mode & 01777);
  return ::close(std::exchange(fd_, -1)) == 0 || SetError(errno);
}

// The new file may not take the old one's place, or has no room beside it:
// what it holds goes over the old file instead, and the write goes on there.
bool FileReplacer::MoveInPlace() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  bool opened = OpenInPlace();
  int in = opened ? ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY) : -1;
  if (in < 0) return false;
  std::array<uint8_t, 1 << 16> buffer;
  std::size_t got = buffer.size();
  while (got == buffer.size() && !failed_) {
    if (ReadAll(in, buffer, got)) {
      Write(std::span<const uint8_t>(buffer.data(), got));
    } else {
      failed_ = true;
      SetError(errno);
    }
  }
  ::close(in);
  ::unlink(temp_.c_str());
  ForgetTemporary();
  return !failed_;
}

bool FileReplacer::Create(const std::string& name, SweptFolders* swept) {
  Discard();
  existing_ = false;
  failed_ = false;
  error_.clear();
  // A name with a NUL in it would silently reach a different file.
  if (name.find('\0') != std::string::npos) return SetError(EINVAL);
  target_ = ThroughLinks(name);
  // Looked at first, so that no FIFO or device is ever opened.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? SetError(EISDIR) : SetError("not a regular file", EINVAL);
  // An existing file must be one we may write, as rewriting it in place
  // would need, and one no other program writes under a lock (a session
  // recording into it).
  int probe = OpenExisting(target_, O_WRONLY);
  if (probe >= 0) {
    bool regular = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
    bool locked = regular && LockedByAnother(probe);
    ::close(probe);
    if (!regular) return SetError("not a regular file", EINVAL);
    if (locked) return SetError("in use: another program writes it", EBUSY);
    existing_ = true;
  } else if (errno != ENOENT) {
    return SetError(errno);
  }
  std::string dir = DirectoryOf(target_);
  if (swept == nullptr || swept->dirs.insert(dir).second) RemoveStaleTemporaries(dir);

  // The new file lies in the same folder, so the rename cannot cross file
  // systems.
  const std::string folder = FolderOf(target_);
  const uint64_t host = ThisHost();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = folder + TemporaryName(host, ::getpid(), attempt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = temp;
      tempSlot_ = HoldTemporary(temp_);
      if (!existing_) return true;
      // Only the old file itself keeps an owner or group the process may not
      // give, and only it gives every name of the file the new contents; it
      // is rewritten in place where it can be.
      if ((!GiveOwner(st) || st.st_nlink > 1) && SwitchInPlace()) return true;
      // Set-ID bits have no use on a file of ours.
      ::fchmod(fd_, st.st_mode & 01777);
      return true;
    }
    if (errno == EEXIST) continue;
    int err = errno;
    if (existing_ && NoRoomBeside(err) && OpenInPlace()) return true;
    return SetError(err);
  }
  return SetError(EEXIST);
}

// The new file gets the old one's owner and group; false when the process
// may not give them.
bool FileReplacer::GiveOwner(const struct stat& old) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  return (st.st_uid == old.st_uid && st.st_gid == old.st_gid) || ::fchown(fd_, old.st_uid, old.st_gid) == 0;
}

// From the new file just made to the old one, where it can be rewritten in
// place; the new file stays otherwise.
bool FileReplacer::SwitchInPlace() {
  int temp = std::exchange(fd_, -1);
  if (!OpenInPlace()) {
    fd_ = temp;
    return false;
  }
  ::close(temp);
  ::unlink(temp_.c_str());
  ForgetTemporary();
  return true;
}

bool FileReplacer::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return SetError(EBADF);
  if (failed_) return false;
  std::size_t written = 0;
  if (WriteAll(fd_, bytes, written)) return true;
  int err = errno;
  // A full disk may still hold the new contents where the old ones are.
  if (!inPlace_ && existing_ && NoRoom(err) && MoveInPlace()) return Write(bytes.subspan(written));
  failed_ = true;
  return SetError(err);
}

bool FileReplacer::Commit() {
  if (fd_ < 0) return error_.empty() ? SetError(EBADF) : false;
  if (inPlace_) return CommitInPlace();
  if (failed_) return Undo();
  if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) {
    // A file system that allocates at the sync may find the disk full only then.
    int err = errno;
    if (existing_ && NoRoom(err) && MoveInPlace()) return CommitInPlace();
    errno = err;
    return Undo();
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    // In a folder with the sticky bit (such as /tmp) another user's file
    // may not be replaced, though it may be writable to us.
    if ((errno == EPERM || errno == EACCES) && existing_) return MoveInPlace() ? CommitInPlace() : Undo();
    return Undo();
  }
  ForgetTemporary();
  // The rename itself reaches the disk with the folder; the file's content
  // already has. Until the folder is synced the new file is not known to
  // stay (in a browser's storage that has filled up it does not); a file
  // system that cannot sync folders has nothing to sync.
  int err = SyncFolder(DirectoryOf(target_));
  return err == 0 || SetError(err);
}

}  // namespace orvex
