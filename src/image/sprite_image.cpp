/*
 * Converts between the bytes of a sprite file and a SpriteImage, and chooses the palette index for
 * colours that come from a PNG. PixelColour serves pixels with their own colour and MapPngPalette
 * whole palettes; both turn to NearestColour when a colour has to be matched. Nothing is kept
 * between calls.
 */
#include "image/sprite_image.h"

#include <algorithm>

#include "image/sprite_format.h"
#include "machine/palette.h"

namespace orvex {

bool ParseSpriteFile(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error) {
  if (bytes.size() < kSpriteHeaderSize) {
    error = "not a sprite file (" + std::to_string(bytes.size()) + " bytes, too short for its header)";
    return false;
  }
  auto w = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  auto h = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  if (!SpriteHeaderValid(w, h)) {
    error = "not a sprite file (its header gives " + std::to_string(w) + " x " + std::to_string(h) +
            "; a sprite is 1 to 60 by 1 to 40 pixels)";
    return false;
  }
  // Filler is not counted: 60 x 40 needs 4 + 2400 = 2404 bytes. The sprite is written only after
  // this test, so a refused file leaves it unchanged.
  std::size_t needed = kSpriteHeaderSize + std::size_t{w} * h;
  if (bytes.size() < needed) {
    error = "truncated sprite file (" + std::to_string(w) + " x " + std::to_string(h) + " needs at least " +
            std::to_string(needed) + " bytes, it has " + std::to_string(bytes.size()) + ")";
    return false;
  }
  sprite.width = w;
  sprite.height = h;
  sprite.pixels.assign(bytes.begin() + kSpriteHeaderSize, bytes.begin() + static_cast<std::ptrdiff_t>(needed));
  return true;
}

std::vector<uint8_t> SpriteFileBytes(const SpriteImage& sprite) {
  std::vector<uint8_t> bytes(SpriteBlockSize(sprite.width, sprite.height), 0);
  bytes[0] = static_cast<uint8_t>(sprite.width & 0xff);
  bytes[1] = static_cast<uint8_t>(sprite.width >> 8);
  bytes[2] = static_cast<uint8_t>(sprite.height & 0xff);
  bytes[3] = static_cast<uint8_t>(sprite.height >> 8);
  std::size_t count = std::size_t{sprite.width} * sprite.height;
  // Bounded by both counts: missing pixels stay 0 and surplus ones are left out.
  for (std::size_t i = 0; i < count && i < sprite.pixels.size(); ++i) bytes[kSpriteHeaderSize + i] = sprite.pixels[i];
  return bytes;
}

uint8_t NearestColour(uint8_t r, uint8_t g, uint8_t b) {
  // redmean: red and blue weighted by how red the pair is, green heaviest;
  // scaled by 512 so it stays exact in integers.
  long best = -1;
  int bestIndex = 0;
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = kDefaultPalette[static_cast<std::size_t>(i)];
    long redSum = long{r} + c.r;
    long dr = long{r} - c.r, dg = long{g} - c.g, db = long{b} - c.b;
    // With the mean red redSum / 2, the red weight 2 + mean / 256 times 512 is 1024 + redSum,
    // green's 4 becomes 2048, and blue's 2 + (255 - mean) / 256 becomes 1534 - redSum. The sum
    // stays below 300 million, so a 32-bit long holds it.
    long d = (1024 + redSum) * dr * dr + 2048 * dg * dg + (1534 - redSum) * db * db;
    if (best < 0 || d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return static_cast<uint8_t>(bestIndex);
}

uint8_t PixelColour(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) { return alpha < 128 ? 0 : NearestColour(r, g, b); }

void MapPngPalette(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, std::span<uint8_t, 256> map) {
  std::size_t entries = std::min<std::size_t>(rgb.size() / 3, 256);
  // Decided over the whole palette before any entry is mapped: a single differing colour sends
  // every opaque enough entry through NearestColour. Map entries past the palette's end are left
  // untouched.
  bool same = true;
  for (std::size_t i = 0; i < entries; ++i) {
    const Rgb& c = kDefaultPalette[i];
    same = same && rgb[3 * i] == c.r && rgb[3 * i + 1] == c.g && rgb[3 * i + 2] == c.b;
  }
  for (std::size_t i = 0; i < entries; ++i) {
    if (i < alpha.size() && alpha[i] < 128)
      map[i] = 0;
    else
      map[i] = same ? static_cast<uint8_t>(i) : NearestColour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
}

}  // namespace orvex
