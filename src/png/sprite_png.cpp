#include "png/sprite_png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/sprite_format.h"
#include "png/png.h"
#include "png/png_input.h"

namespace orvex {
namespace {

constexpr int kMaxPixels = kMaxSpriteWidth * kMaxSpriteHeight;

// Everything that must survive a longjmp out of libpng lives here, in the
// caller's frame: no object with a destructor is left behind by the jump.
struct ReadState {
  PngInput input;
  char message[200] = {};
  uint8_t rgba[kMaxPixels * 4] = {};
  png_bytep rows[kMaxSpriteHeight] = {};
  // Filled in when the header has been read.
  png_uint_32 width = 0, height = 0;
  bool indexed = false;
  int paletteSize = 0;
  uint8_t paletteMap[256] = {};
};

void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  if (const char* error = PngInputRead(s->input, into, count)) png_error(png, error);
}

[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* s = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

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
  // The input has passed over every chunk libpng would have to hold, and
  // has judged the size already; these only make sure.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_chunk_malloc_max(png, 1 << 16);
  png_set_user_limits(png, kMaxSpriteWidth, kMaxSpriteHeight);
  png_read_info(png, info);
  s.width = png_get_image_width(png, info);
  s.height = png_get_image_height(png, info);
  int colourType = png_get_color_type(png, info);
  s.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  if (s.indexed) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    uint8_t rgb[256 * 3] = {};
    for (int i = 0; i < entries; ++i) {
      rgb[3 * i] = palette[i].red;
      rgb[3 * i + 1] = palette[i].green;
      rgb[3 * i + 2] = palette[i].blue;
    }
    MapPngPalette(std::span<const uint8_t>(rgb, static_cast<std::size_t>(entries) * 3),
                  std::span<const uint8_t>(alpha, alpha != nullptr ? static_cast<std::size_t>(alphas) : 0),
                  std::span<uint8_t, 256>(s.paletteMap));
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

bool DecodeSpritePng(const PngSource& source, SpriteImage& sprite, std::string& error) {
  auto s = std::make_unique<ReadState>();
  s->input.source = &source;
  error.clear();
  bool decoded = Decode(*s, error);
  PngInputEnd(s->input);
  if (!decoded) {
    if (s->input.refusal[0] != '\0') {
      error = s->input.refusal;
    } else if (s->input.sourceFailed) {
      error = "cannot read the file";
    } else if (error.empty()) {
      error = std::string("damaged PNG (") + s->message + ")";
    }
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
      sprite.pixels[i] = PixelColour(p[0], p[1], p[2], p[3]);
    }
  }
  return true;
}

bool DecodeSpritePng(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error) {
  std::size_t at = 0;
  PngSource source = [&](std::span<uint8_t> into, std::size_t& got) {
    got = std::min(into.size(), bytes.size() - at);
    if (got > 0) std::memcpy(into.data(), bytes.data() + at, got);
    at += got;
    return true;
  };
  return DecodeSpritePng(source, sprite, error);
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
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          sprite.pixels[static_cast<std::size_t>(y / scale) * sprite.width + static_cast<std::size_t>(x / scale)];
    }
  }
  return EncodeIndexedPng(w, h, pixels, out, error, transparentZero ? 0 : -1);
}

}  // namespace orvex
