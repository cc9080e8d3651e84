#pragma once
#include <cstdint>

namespace orvex {

// The processor registers that a software interrupt reads and writes.
// `far` stands for the segment:offset pair ES:DX when it addresses a buffer.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
  const uint8_t* far = nullptr;
};

}  // namespace orvex
