/*
 * Converts between sprites and PNG data. Reading collects the chunks, unpacks their image data up
 * to a limit and lets PngSprite build the sprite or the error message. Writing enlarges the pixels
 * and leaves the encoding to EncodeIndexedPng.
 */
#include "png/sprite_png.h"

#include <zlib.h>

#include "image/sprite_format.h"
#include "png/png.h"

namespace orvex {
namespace {

// Unpacks the image data with zlib, up to `most` bytes: as the browser
// unpacks it for the page, a stream must end, and nothing may follow it.
Unpacked Inflate(std::span<const uint8_t> compressed, uint64_t most, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Unpacked::kNotAStream;
  // The one spare byte reveals an excess: with `most` at 1000, a stream of 1000 bytes leaves it
  // free, while a longer one fills all 1001 and is too much.
  out.resize(static_cast<std::size_t>(most) + 1);
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  // Size is tested before the result, because a stream cut off by the full buffer also lacks
  // Z_STREAM_END and would pass for a broken one.
  if (out.size() > most) return Unpacked::kTooMuch;
  return result == Z_STREAM_END && z.avail_in == 0 ? Unpacked::kWhole : Unpacked::kNotAStream;
}

// The sprite of chunks read: their image data unpacked, then made one.
bool SpriteOfChunks(const PngChunks& png, SpriteImage& sprite, std::string& error) {
  std::vector<uint8_t> unpacked;
  // A failed unpacking does not return here: PngSprite receives the outcome together with the
  // bytes.
  Unpacked how = Inflate(png.compressed, MaxUnpackedImageData(png), unpacked);
  return PngSprite(png, how, unpacked, sprite, error);
}

}  // namespace

bool DecodeSpritePng(const PngSource& source, SpriteImage& sprite, std::string& error) {
  PngChunks png;
  return ReadPngChunks(source, png, error) && SpriteOfChunks(png, sprite, error);
}

bool DecodeSpritePng(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error) {
  PngChunks png;
  return ReadPngChunks(bytes, png, error) && SpriteOfChunks(png, sprite, error);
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
      // Integer division repeats each source pixel: at scale 3, columns 0 to 2 take source column
      // 0 and columns 3 to 5 take column 1, and rows likewise.
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          sprite.pixels[static_cast<std::size_t>(y / scale) * sprite.width + static_cast<std::size_t>(x / scale)];
    }
  }
  return EncodeIndexedPng(w, h, pixels, out, error, transparentZero ? 0 : -1);
}

}  // namespace orvex
