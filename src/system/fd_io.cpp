#include "system/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace orvex {
namespace {

// Runs `step` on the bytes from `done` on until all `size` have moved or a
// step moves none; false on an error other than an interruption.
template <class Step>
bool Repeat(Step step, std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n = step(done);
    if (n == 0) break;
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      return false;
  }
  return true;
}

}  // namespace

bool ReadAll(int fd, std::span<uint8_t> into, std::size_t& got) {
  return Repeat([&](std::size_t at) { return ::read(fd, into.data() + at, into.size() - at); }, into.size(), got);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes, std::size_t& written) {
  if (!Repeat([&](std::size_t at) { return ::write(fd, bytes.data() + at, bytes.size() - at); }, bytes.size(), written))
    return false;
  if (written < bytes.size()) errno = EIO;
  return written == bytes.size();
}

int SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int err = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
  ::close(fd);
  return err;
}

void FailWritesInsteadOfSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace orvex
