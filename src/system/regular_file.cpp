/*
 * Opens files by path while turning away whatever is not a regular file, and reads them whole or
 * in part. OpenRegularFile does the checking and hands out a bare descriptor; FileReader owns one
 * such descriptor at a time and closes it on reopening or destruction.
 */
#include "system/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/fd_io.h"

namespace orvex {
namespace {

int NotRegular(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile; }

}  // namespace

OpenedFile OpenRegularFile(const std::string& path, int flags) {
  OpenedFile f;
  // A name with a NUL in it would silently reach a different file.
  if (path.find('\0') != std::string::npos) {
    f.error = EINVAL;
    return f;
  }
  if (::stat(path.c_str(), &f.status) == 0) {
    f.found = true;
    if (!S_ISREG(f.status.st_mode)) {
      f.error = NotRegular(f.status);
      return f;
    }
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    // Only a missing file that O_CREAT may make goes on to open.
    f.error = errno;
    return f;
  }
  // The path may name something else by now: O_NOCTTY keeps a terminal from becoming the
  // controlling one, and fstat decides.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    f.error = errno;
    return f;
  }
  if (::fstat(fd, &f.status) != 0)
    f.error = errno;
  else if (!S_ISREG(f.status.st_mode))
    f.error = NotRegular(f.status);
  if (f.error != 0) {
    ::close(fd);
    return f;
  }
  f.found = true;
  f.fd = fd;
  return f;
}

std::string OpenErrorText(int error) { return error == kNotRegularFile ? "not a regular file" : std::strerror(error); }

FileReader::~FileReader() {
  if (opened_.fd >= 0) ::close(opened_.fd);
}

bool FileReader::Open(const std::string& name) {
  if (opened_.fd >= 0) ::close(opened_.fd);
  opened_ = OpenRegularFile(name, O_RDONLY);
  return opened_.fd >= 0;
}

bool FileReader::Read(std::span<uint8_t> into, std::size_t& got) {
  got = 0;
  return opened_.fd >= 0 && ReadAll(opened_.fd, into, got);
}

int FileReader::Close() {
  if (opened_.fd < 0) return EBADF;
  int result = ::close(opened_.fd);
  // Forgotten even when close failed, so that the destructor does not close the number again.
  opened_.fd = -1;
  return result == 0 ? 0 : errno;
}

}  // namespace orvex
