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

// The colour a PNG's pixel takes in a sprite: colour 0 when it is less than
// half opaque, else the nearest default colour.
uint8_t PixelColour(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);

// The colour each entry of an indexed PNG's palette (`rgb`, three bytes an
// entry, at most 256) takes in a sprite: its own number where the palette is
// the default palette or its beginning, else the nearest default colour;
// colour 0 for an entry that `alpha` (the PNG's transparency, one byte an
// entry, maybe fewer) makes less than half opaque.
void MapPngPalette(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, std::span<uint8_t, 256> map);

}  // namespace orvex
