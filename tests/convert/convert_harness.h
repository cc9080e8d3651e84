#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/palette.h"

namespace orvex::test {

struct ConvertRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh empty directory, removed when the tests end.
std::filesystem::path FreshDirectory();

// Runs the real orvex-convert with `args` in `dir`; its console is kept
// elsewhere, so `dir` holds only what the program made.
ConvertRun RunConvert(const std::filesystem::path& dir, const std::vector<std::string>& args);

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// A PNG as a test needs it: the samples of every pixel row by row, one
// int each (0..2^depth - 1), packed by MakePng for the bit depth.
struct PngPicture {
  int width = 1, height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  int depth = 8;
  std::vector<int> samples;
  std::vector<Rgb> palette;     // indexed only
  std::vector<uint8_t> alphas;  // a tRNS chunk for a palette
  std::vector<int> colourKey;   // a tRNS chunk for grey (1) or RGB (3)
  bool interlaced = false;
};
PngPicture Picture(int w, int h, int colourType, int depth, std::vector<int> samples, std::vector<Rgb> palette = {},
                   std::vector<uint8_t> alphas = {}, std::vector<int> colourKey = {});
std::string MakePng(const PngPicture& picture);

// A PNG chunk with its length and CRC, for headers libpng will not write.
std::string PngChunk(const std::string& type, const std::string& data);
std::string PngHeaderOnly(uint32_t w, uint32_t h);

// What a PNG file holds, as libpng reads it without conversion (8-bit
// indexed only); `ok` false when it is no such PNG.
struct IndexedPng {
  bool ok = false;
  uint32_t width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> alphas;
  std::vector<uint8_t> pixels;
};
IndexedPng ReadIndexedPng(const std::filesystem::path& file);

}  // namespace orvex::test
