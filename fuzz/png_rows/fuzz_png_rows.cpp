// Arbitrary image data behind an arbitrary header, palette and
// transparency, past the checksums and the unpacking that keep random
// bytes from the rows in fuzz_png: making the sprite never reads or writes
// outside its rows, and gives a whole sprite or a message.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "image/png_read.h"
#include "image/sprite_format.h"
#include "image/sprite_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  static constexpr uint8_t kTypes[] = {0, 2, 3, 4, 6};
  static constexpr uint8_t kDepths[] = {1, 2, 4, 8, 16};
  orvex::PngChunks png;
  png.width = 1u + data[0] % orvex::kMaxSpriteWidth;
  png.height = 1u + data[1] % orvex::kMaxSpriteHeight;
  png.colourType = kTypes[data[2] % 5];
  png.depth = kDepths[data[3] % 5];
  png.interlace = data[4] & 1;
  std::size_t entries = 1 + data[5] % (std::size_t{1} << (png.depth > 8 ? 8 : png.depth));
  std::size_t alphas = data[6] % (png.colourType == 3 ? entries + 1 : 7);
  auto how = static_cast<orvex::Unpacked>(data[7] % 3);
  std::span<const uint8_t> rest(data + 8, size - 8);
  if (png.colourType == 3) png.palette.assign(3 * entries, 0x55);
  png.transparency.assign(alphas, 0xAA);
  orvex::SpriteImage sprite;
  std::string error;
  if (orvex::PngSprite(png, how, rest, sprite, error)) {
    if (sprite.width != png.width || sprite.height != png.height ||
        sprite.pixels.size() != std::size_t{sprite.width} * sprite.height || how != orvex::Unpacked::kWhole) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
