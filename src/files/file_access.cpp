#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "machine/stop.h"
#include "system/fd_io.h"

namespace orvex {
namespace {

// The I/O error number the program reports for a system error code.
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

}  // namespace

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Open(const std::string& name) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A name with a NUL in it would silently reach a different file.
  if (name.find('\0') != std::string::npos) return false;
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
  return fd_ >= 0 && ReadAll(fd_, into, got);
}

int FileReader::Close() {
  if (fd_ < 0) return IoErrorNumber(EBADF);
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : IoErrorNumber(errno);
}

HeapBlock::HeapBlock(std::size_t size) {
  try {
    bytes_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    RuntimeError(203, "HeapBlock");
  }
}

}  // namespace orvex
