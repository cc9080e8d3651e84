#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvex {

// The I/O error number the program reports for a system error code.
int IoErrorNumber(int err);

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
