// PNGs of every kind a sprite may come from, written by libpng for the web
// tests: the project's own writer makes only indexed ones in the default
// palette.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web_test_tool.h"

namespace orvex::test {
namespace {

[[noreturn]] void ExitOnError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng: %s\n", message);
  std::exit(1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}

bool ParseHex(const std::string& hex, std::vector<uint8_t>& bytes) {
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    bytes.push_back(static_cast<uint8_t>(std::strtoul(pair.c_str(), &end, 16)));
    if (end != pair.c_str() + 2) return false;
  }
  return true;
}

// Where the header's data starts (past the signature, its length and its type), and its size.
constexpr std::size_t kHeaderAt = 8 + 4 + 4, kHeaderSize = 13;

// Sets a side the header gives (0 width, 4 height) to 0, and the header's CRC to match.
void ZeroSide(std::vector<uint8_t>& png, std::size_t side) {
  for (std::size_t i = 0; i < 4; ++i) png[kHeaderAt + side + i] = 0;
  uLong crc = crc32(0, png.data() + kHeaderAt - 4, static_cast<uInt>(4 + kHeaderSize));
  for (std::size_t i = 0; i < 4; ++i) png[kHeaderAt + kHeaderSize + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace

int WritePng(const std::vector<std::string>& args) {
  const int width = std::atoi(args[0].c_str()), height = std::atoi(args[1].c_str());
  const int colourType = std::atoi(args[2].c_str()), depth = std::atoi(args[3].c_str());
  std::vector<uint8_t> palette, transparency;
  int gamma = 0;
  for (std::size_t i = 4; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool known = (a.starts_with("palette=") && ParseHex(a.substr(8), palette)) ||
                       (a.starts_with("transparency=") && ParseHex(a.substr(13), transparency)) ||
                       (a.starts_with("gamma=") && (gamma = std::atoi(a.c_str() + 6)) > 0);
    if (!known) {
      std::fprintf(stderr, "png-write: cannot take %s\n", a.c_str());
      return 2;
    }
  }
  // libpng writes no side of 0: such a PNG is written 1 across, then its header changed.
  const png_uint_32 w = width < 1 ? 1 : static_cast<png_uint_32>(width),
                    h = height < 1 ? 1 : static_cast<png_uint_32>(height);
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ExitOnError, IgnoreWarning);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, w, h, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> samples;
  if (!ReadAll("-", samples) || samples.size() != (width < 1 || height < 1 ? 0 : rowBytes * h)) {
    std::fprintf(stderr, "png-write: %zu bytes of samples for %d x %d\n", samples.size(), width, height);
    return 2;
  }
  samples.resize(rowBytes * h);
  if (gamma > 0) png_set_gAMA_fixed(png, info, gamma);
  if (!palette.empty()) {
    std::vector<png_color> colours;
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
      colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  if (!transparency.empty()) {
    png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
  }
  png_write_info(png, info);
  for (std::size_t y = 0; y < h; ++y) png_write_row(png, samples.data() + y * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (width < 1) ZeroSide(out, 0);
  if (height < 1) ZeroSide(out, 4);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace orvex::test
