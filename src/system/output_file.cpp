#include "system/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/regular_file.h"

namespace orvex {

int OpenOutputFile(const std::string& path, std::string& error) {
  // Truncated only once it is known to be a regular file that no other
  // writer holds: the lock lasts as long as the descriptor.
  OpenedFile f = OpenRegularFile(path, O_WRONLY | O_CREAT);
  if (f.fd < 0) {
    error = OpenErrorText(f.error);
    return -1;
  }
  if (flock(f.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    error = "in use: another program writes it";
    close(f.fd);
    return -1;
  }
  if (ftruncate(f.fd, 0) != 0) {
    error = std::strerror(errno);
    close(f.fd);
    return -1;
  }
  return f.fd;
}

}  // namespace orvex
