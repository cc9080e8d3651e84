#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvex {

// An existing regular file, open for reading only: a read-only sprite is
// still a sprite, and a directory, pipe or device is no sprite file.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  bool Open(const std::string& name);
  // Reads until `into` is full or the file ends; `got` counts the bytes.
  // False on an I/O error.
  bool Read(std::span<uint8_t> into, std::size_t& got);
  // 0, or the I/O error number the program reports for a failed close.
  int Close();

 private:
  int fd_ = -1;
};

// A heap block of `size` zero bytes for one load, save or prompt; the
// fatal heap stop when there is no room.
class HeapBlock {
 public:
  explicit HeapBlock(std::size_t size);
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace orvex
