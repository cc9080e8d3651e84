#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvex {

// Not an errno: the path is a FIFO, a device or a socket.
constexpr int kNotRegularFile = -1;

struct OpenedFile {
  int fd = -1;
  int error = 0;          // errno (EISDIR for a folder), or kNotRegularFile
  bool found = false;     // the path was there to look at
  struct stat status {};  // the open file's
};

// Opens `path` only as a regular file, and never waits: it is looked at
// first, so that no device is ever opened, opened without blocking, should
// a FIFO take its place meanwhile, and looked at again once open. `flags`
// are open(2)'s access and creation flags; with O_CREAT a missing file is
// made (0666 less the umask). The caller owns the descriptor.
OpenedFile OpenRegularFile(const std::string& path, int flags);

// An error of OpenRegularFile as a person reads it.
std::string OpenErrorText(int error);

// An existing regular file, open for reading only.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // False, with opened().error, when `name` is no regular file to read.
  bool Open(const std::string& name);
  // Reads until `into` is full or the file ends; `got` counts the bytes.
  // False on an I/O error.
  bool Read(std::span<uint8_t> into, std::size_t& got);
  // 0, or the errno of a failed close.
  int Close();
  const OpenedFile& opened() const { return opened_; }

 private:
  OpenedFile opened_;
};

}  // namespace orvex
