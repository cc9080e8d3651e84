#include "convert/sprite_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "files/sprite_format.h"
#include "platform/palette.h"
#include "platform/png.h"

namespace orvex {
namespace {

constexpr int kMaxPixels = kMaxSpriteWidth * kMaxSpriteHeight;

// Everything that must survive a longjmp out of libpng lives here, in the
// caller's frame: no object with a destructor is left behind by the jump.
struct ReadState {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  char message[200] = {};
  uint8_t rgba[kMaxPixels * 4] = {};
  // Pointers into rgba, set once the width and pixel size are known.
  png_bytep rows[kMaxSpriteHeight] = {};
  // Filled in when the header has been read.
  png_uint_32 width = 0, height = 0;
  bool indexed = false;
  // Entries the PNG really has; DecodeSpritePng refuses an index at or above it.
  int paletteSize = 0;
  uint8_t paletteMap[256] = {};
};

void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  if (count > s->size - s->at) png_error(png, "the file ends too early");
  std::memcpy(into, s->data + s->at, count);
  s->at += count;
}

// libpng requires that its error handler never returns. The text is copied before the jump, cut to
// 199 characters if longer.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* s = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

// With no handler given, libpng would print its warnings to stderr.
void IgnoreWarning(png_structp, png_const_charp) {}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + " x " + std::to_string(h) + " pixels"; }

// The size a sprite can take, or a message: said before libpng sees the
// rest, so a huge image is refused by its size and never decoded.
bool SizeFits(uint32_t w, uint32_t h, std::string& error) {
  if (w == 0 || h == 0) {
    error = "the image is empty (" + SizeText(w, h) + ")";
    return false;
  }
  if (w > kMaxSpriteWidth || h > kMaxSpriteHeight) {
    error = SizeText(w, h) + " is too large for a sprite (at most 60 x 40)";
    return false;
  }
  return true;
}

// Runs libpng; true when the image is decoded into s.rgba (indices when
// s.indexed, else RGBA). Only plain data lives in this frame.
bool Decode(ReadState& s, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, KeepError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &s, ReadBytes);
  // Text and profile chunks are never used; a sprite's PNG has no need of
  // big ones.
  png_set_chunk_malloc_max(png, 1 << 20);
  png_read_info(png, info);
  s.width = png_get_image_width(png, info);
  s.height = png_get_image_height(png, info);
  if (!SizeFits(s.width, s.height, error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  int colourType = png_get_color_type(png, info);
  s.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  if (s.indexed) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    bool same = true;
    for (int i = 0; i < entries; ++i) {
      const Rgb& c = kDefaultPalette[static_cast<std::size_t>(i)];
      same = same && palette[i].red == c.r && palette[i].green == c.g && palette[i].blue == c.b;
    }
    for (int i = 0; i < entries; ++i) {
      if (i < alphas && alpha[i] < 128) {
        s.paletteMap[i] = 0;
      } else {
        s.paletteMap[i] =
            same ? static_cast<uint8_t>(i) : NearestColour(palette[i].red, palette[i].green, palette[i].blue);
      }
    }
    s.paletteSize = entries;
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::size_t bytesPerPixel = s.indexed ? 1 : 4;
  if (png_get_rowbytes(png, info) != s.width * bytesPerPixel) png_error(png, "unexpected pixel layout");
  for (png_uint_32 y = 0; y < s.height; ++y) s.rows[y] = s.rgba + y * s.width * bytesPerPixel;
  png_read_image(png, s.rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool DecodeSpritePng(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  // The size from a well-formed first chunk, so that the message names it
  // even when libpng would refuse such a header as out of its limits.
  if (bytes.size() >= 24 && BigEndian32(&bytes[8]) == 13 && std::memcmp(&bytes[12], "IHDR", 4) == 0 &&
      !SizeFits(BigEndian32(&bytes[16]), BigEndian32(&bytes[20]), error)) {
    return false;
  }
  auto s = std::make_unique<ReadState>();
  s->data = bytes.data();
  s->size = bytes.size();
  error.clear();
  if (!Decode(*s, error)) {
    if (error.empty()) error = std::string("damaged PNG (") + s->message + ")";
    return false;
  }
  std::size_t count = std::size_t{s->width} * s->height;
  sprite.width = static_cast<uint16_t>(s->width);
  sprite.height = static_cast<uint16_t>(s->height);
  sprite.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (s->indexed) {
      int index = s->rgba[i];
      if (index >= s->paletteSize) {
        error = "damaged PNG (colour " + std::to_string(index) + " is not in its palette of " +
                std::to_string(s->paletteSize) + ")";
        return false;
      }
      sprite.pixels[i] = s->paletteMap[index];
    } else {
      const uint8_t* p = &s->rgba[i * 4];
      sprite.pixels[i] = p[3] < 128 ? 0 : NearestColour(p[0], p[1], p[2]);
    }
  }
  return true;
}

bool EncodeSpritePng(const SpriteImage& sprite, int scale, bool transparentZero, std::vector<uint8_t>& out,
                     std::string& error) {
  int w = sprite.width * scale, h = sprite.height * scale;
  if (scale < 1 || scale > kMaxPngScale || sprite.width < 1 || sprite.height < 1 ||
      sprite.pixels.size() != std::size_t{sprite.width} * sprite.height) {
    error = "no sprite to write";
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Dividing by the scale repeats each pixel: at scale 3, output columns 3 to 5 all read
      // sprite column 1.
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          sprite.pixels[static_cast<std::size_t>(y / scale) * sprite.width + static_cast<std::size_t>(x / scale)];
    }
  }
  return EncodeIndexedPng(w, h, pixels, out, error, transparentZero ? 0 : -1);
}

}  // namespace orvex
