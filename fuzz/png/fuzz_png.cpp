// Arbitrary bytes as a PNG to convert, and as a sprite file: neither reader
// crashes, hangs or reads past its input; whatever is accepted is a sprite
// of 1..60 x 1..40 that survives writing and reading back unchanged, and
// whatever is refused comes with a message. Read in small pieces, as from
// a stream, the bytes give the same outcome.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "image/sprite_format.h"
#include "image/sprite_image.h"
#include "png/sprite_png.h"

namespace {

bool Whole(const orvex::SpriteImage& s) {
  return orvex::SpriteHeaderValid(s.width, s.height) && s.pixels.size() == std::size_t{s.width} * s.height;
}

bool Same(const orvex::SpriteImage& a, const orvex::SpriteImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

// The same bytes in pieces of 1 to 16 bytes, as a stream may bring them.
bool DecodeInPieces(std::span<const uint8_t> bytes, orvex::SpriteImage& sprite, std::string& error) {
  std::size_t at = 0;
  orvex::PngSource source = [&](std::span<uint8_t> into, std::size_t& got) {
    std::size_t piece = at < bytes.size() ? 1 + (bytes[at] + at) % 16 : 0;
    got = std::min({into.size(), piece, bytes.size() - at});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), got, into.begin());
    at += got;
    return true;
  };
  return orvex::DecodeSpritePng(source, sprite, error);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  orvex::SpriteImage sprite;
  std::string error;
  bool decoded = orvex::DecodeSpritePng(bytes, sprite, error);
  orvex::SpriteImage streamed;
  std::string streamError;
  if (DecodeInPieces(bytes, streamed, streamError) != decoded || !Same(sprite, streamed) || streamError != error)
    std::abort();
  if (decoded) {
    if (!Whole(sprite)) std::abort();
    std::vector<uint8_t> png;
    orvex::SpriteImage again;
    if (!orvex::EncodeSpritePng(sprite, 1, false, png, error)) std::abort();
    if (!orvex::DecodeSpritePng(png, again, error) || !Same(sprite, again)) std::abort();
    orvex::SpriteImage parsed;
    if (!orvex::ParseSpriteFile(orvex::SpriteFileBytes(sprite), parsed, error) || !Same(sprite, parsed)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }

  orvex::SpriteImage fromFile;
  std::string fileError;
  if (orvex::ParseSpriteFile(bytes, fromFile, fileError)) {
    if (!Whole(fromFile)) std::abort();
  } else if (fileError.empty()) {
    std::abort();
  }
  return 0;
}
