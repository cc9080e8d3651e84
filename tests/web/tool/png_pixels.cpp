// Any PNG's pixels for the web tests, decoded by libpng: 8-bit RGB, alpha
// left out; an indexed PNG keeps its colour numbers, its palette and the
// transparency of its colours, which the tests compare exactly.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web_test_tool.h"

namespace orvex::test {
namespace {

// The tool ends at libpng's first complaint: it has nothing to clean up.
[[noreturn]] void ExitOnError(png_structp, png_const_charp message) {
  // libpng does not allow an error handler to return, so the code after a failing call relies on
  // this exit.
  std::fprintf(stderr, "damaged PNG (%s)\n", message);
  std::exit(1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Points to the caller's bytes without owning them, so they must outlive the decoding; `at` is the
// next byte to hand out.
struct Reading {
  const std::vector<uint8_t>* bytes;
  std::size_t at = 0;
};
void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
  auto* r = static_cast<Reading*>(png_get_io_ptr(png));
  // `at` never passes the size, so the subtraction cannot wrap, whereas at + count could.
  // png_error does not come back, so a short file never reaches the copy.
  if (count > r->bytes->size() - r->at) png_error(png, "the file ends early");
  std::copy_n(r->bytes->data() + r->at, count, into);
  r->at += count;
}

}  // namespace

int PrintPngPixels(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, bytes)) {
    std::fprintf(stderr, "%s: cannot read it\n", path.c_str());
    return 1;
  }
  Reading reading{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ExitOnError, IgnoreWarning);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reading, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Taken before the transformations below, so the JSON line gives the file's own format: a 16-bit
  // grey PNG reports depth 16 although its pixels come out as 8-bit RGB.
  const int depth = png_get_bit_depth(png, info), colourType = png_get_color_type(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  png_colorp palette = nullptr;
  int entries = 0;
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (indexed) {
    png_get_PLTE(png, info, &palette, &entries);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    // Spreads colour numbers of 1, 2 or 4 bits to one byte each without changing their values.
    png_set_packing(png);
  } else {
    // Expanding widens small grey samples to 8 bits and turns a transparent colour into an alpha
    // channel, which is then stripped along with any alpha the file had.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  // Brings `info` up to date with the transformations; without it the row size below would still
  // be that of the stored format.
  png_read_update_info(png, info);
  const std::size_t channels = indexed ? 1 : 3, pixels = std::size_t{width} * height;
  // The buffer is sized from this layout, so a longer row would be written past its share. An RGB
  // image 10 across must give 30 bytes.
  if (png_get_rowbytes(png, info) != width * channels) png_error(png, "unexpected pixel layout");
  std::vector<uint8_t> samples(pixels * channels);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = samples.data() + std::size_t{y} * width * channels;
  png_read_image(png, rows.data());
  // Reads on to the end of the PNG, so damage after the pixels also ends the tool before anything
  // is printed.
  png_read_end(png, nullptr);

  std::string head = "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                     ",\"depth\":" + std::to_string(depth) + ",\"colourType\":" + std::to_string(colourType) +
                     ",\"interlaced\":" + (interlaced ? "true" : "false");
  std::vector<uint8_t> rgb = samples;
  if (indexed) {
    head += ",\"palette\":\"";
    for (int i = 0; i < entries; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", palette[i].red, palette[i].green, palette[i].blue);
      head += hex;
    }
    head += "\",\"transparency\":[";
    // There may be fewer values than palette entries; PNG takes the colours after the last one as
    // opaque.
    for (int i = 0; i < alphas; ++i) head += (i ? "," : "") + std::to_string(alpha[i]);
    head += "]";
    rgb.assign(pixels * 3, 0);
    for (std::size_t i = 0; i < pixels; ++i) {
      // A colour number beyond the palette stays black in the RGB pixels, while `samples` still
      // passes on the number itself.
      if (samples[i] >= entries) continue;
      const png_color& c = palette[samples[i]];
      rgb[3 * i] = c.red;
      rgb[3 * i + 1] = c.green;
      rgb[3 * i + 2] = c.blue;
    }
  }
  // `palette` and `alpha` point into memory that libpng owns, so this must come after their last
  // use.
  png_destroy_read_struct(&png, &info, nullptr);
  head += "}\n";
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  if (indexed) std::fwrite(samples.data(), 1, samples.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace orvex::test
