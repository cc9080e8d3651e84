// The converter's colours for the page: a PNG that the browser has decoded
// becomes the sprite file orvex-convert would make of it (page/png_import.js).
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "image/sprite_image.h"

// `pixels` is w x h: palette numbers, one byte each, when `indexed`, with
// the PNG's palette `rgb` (`entries` colours) and transparency `alpha`;
// else RGBA. Writes the sprite file to `out`, which has room for a 60 x 40
// one, and returns its length.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_png_sprite(int w, int h, const uint8_t* pixels, int indexed,
                                                     const uint8_t* rgb, int entries, const uint8_t* alpha, int alphas,
                                                     uint8_t* out) {
  orvex::SpriteImage sprite;
  sprite.width = static_cast<uint16_t>(w);
  sprite.height = static_cast<uint16_t>(h);
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  sprite.pixels.resize(count);
  std::array<uint8_t, 256> map{};
  if (indexed != 0) {
    orvex::MapPngPalette(std::span<const uint8_t>(rgb, static_cast<std::size_t>(entries) * 3),
                         std::span<const uint8_t>(alpha, static_cast<std::size_t>(alphas)), map);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* p = pixels + (indexed != 0 ? i : 4 * i);
    sprite.pixels[i] = indexed != 0 ? map[*p] : orvex::PixelColour(p[0], p[1], p[2], p[3]);
  }
  std::vector<uint8_t> bytes = orvex::SpriteFileBytes(sprite);
  std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}
