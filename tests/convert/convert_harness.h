#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/palette.h"

namespace orvex::test {

struct ConvertRun {
  int status = -1;  // -1 when ended by a signal
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the most memory the run held
};

struct ConvertLimits {
  // With a limit the run cannot make any file longer than that many bytes.
  std::size_t fileSize = 0;
  // Measure peakKilobytes, of the program alone (through GNU time, as a
  // child of this process would count this process's memory too).
  bool measureMemory = false;
};

// A fresh empty directory, removed when the tests end.
std::filesystem::path FreshDirectory();

// Runs the real orvex-convert with `args` in `dir`; its console is kept
// elsewhere, so `dir` holds only what the program made.
ConvertRun RunConvert(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      ConvertLimits limits = {});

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
std::string PngSignature();
// IHDR for w x h pixels of any depth and colour type, which libpng would
// not write for the depths it refuses; RgbaHeader's are 8-bit RGBA.
std::string PngHeader(uint32_t w, uint32_t h, int depth, int colourType);
std::string RgbaHeader(uint32_t w, uint32_t h);
// The filtered rows of a w x h 8-bit RGBA picture.
std::string RgbaRows(int w, int h);
std::string Compress(const std::string& bytes);
// A zlib stream that unpacks to `rows` and then to zeros without end,
// `length` bytes long: each byte of it beyond the rows unpacks to about
// a thousand.
std::string FloodedImageData(const std::string& rows, std::size_t length);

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
