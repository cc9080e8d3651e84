// The converter's PNG reader for the page (page/png_import.js): the reader
// takes the chunks, the browser's DecompressionStream unpacks the image
// data, and the reader makes the sprite, or says why not, as orvex-convert
// does.
#include <emscripten.h>

#include <cstdint>
#include <span>
#include <string>

#include "image/png_read.h"
#include "image/sprite_image.h"

namespace {

// One PNG between the page's calls.
struct PagePng {
  orvex::PngChunks chunks;
  std::string error;
  std::vector<uint8_t> sprite;
};

}  // namespace

// Reads the chunks of the `length` bytes at `bytes`. The PNG lives until
// orvex_png_end; its error is empty where the chunks were read.
extern "C" EMSCRIPTEN_KEEPALIVE PagePng* orvex_png_read(const uint8_t* bytes, int length) {
  auto* png = new PagePng;
  orvex::ReadPngChunks(std::span<const uint8_t>(bytes, static_cast<std::size_t>(length)), png->chunks, png->error);
  return png;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* orvex_png_error(PagePng* png) { return png->error.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* orvex_png_compressed(PagePng* png) {
  return png->chunks.compressed.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_png_compressed_length(PagePng* png) {
  return static_cast<int>(png->chunks.compressed.size());
}
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_png_most_unpacked(PagePng* png) {
  return static_cast<int>(orvex::MaxUnpackedImageData(png->chunks));
}

// Makes the sprite of the unpacked image data (`how` as orvex::Unpacked:
// 0 whole, 1 too much, 2 not a stream); its file is at orvex_png_sprite_file,
// or the error says why there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_png_unpacked(PagePng* png, int how, const uint8_t* unpacked, int length) {
  orvex::SpriteImage sprite;
  auto kind = how == 0 ? orvex::Unpacked::kWhole : how == 1 ? orvex::Unpacked::kTooMuch : orvex::Unpacked::kNotAStream;
  if (!orvex::PngSprite(png->chunks, kind, std::span<const uint8_t>(unpacked, static_cast<std::size_t>(length)), sprite,
                        png->error)) {
    return 0;
  }
  png->sprite = orvex::SpriteFileBytes(sprite);
  return static_cast<int>(png->sprite.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* orvex_png_sprite_file(PagePng* png) { return png->sprite.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE void orvex_png_end(PagePng* png) { delete png; }
