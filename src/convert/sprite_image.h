#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvex {

// A sprite apart from the screen: its size and its palette indices row by row.
struct SpriteImage {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;
};

// Takes a sprite out of the bytes of a sprite file, as the editor's loader
// would: a header of 1..60 x 1..40 and every pixel byte present; the filler
// may be cut off and anything after the block is ignored. False with a
// message otherwise.
bool ParseSpriteFile(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error);

// The sprite file of a sprite: header, pixels and zero filler, exactly the
// size of its image block.
std::vector<uint8_t> SpriteFileBytes(const SpriteImage& sprite);

// The default palette's colour nearest to (r, g, b) by the weighted
// "redmean" distance, the lowest index among equals.
uint8_t NearestColour(uint8_t r, uint8_t g, uint8_t b);

}  // namespace orvex
