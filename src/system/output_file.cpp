#include "system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvex {
namespace {

std::string NotRegular(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

}  // namespace

int OpenOutputFile(const std::string& path, std::string& error) {
  // Looked at first so that no device is ever opened; opened without
  // waiting and truncated only once it is known to be a regular file.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = NotRegular(st);
    return -1;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = NotRegular(st);
    close(fd);
    return -1;
  }
  if (ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace orvex
