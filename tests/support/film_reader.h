#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvex::test {

// A film decoded back: each frame as the viewer shows it, from its start in
// hundredths of a second.
struct Frame {
  uint64_t start = 0;
  std::vector<uint8_t> pixels;
};
struct Decoded {
  int width = 0, height = 0;
  std::vector<Frame> frames;
  uint64_t length = 0;  // hundredths
};

Decoded DecodeFilm(const std::filesystem::path& file);

}  // namespace orvex::test
