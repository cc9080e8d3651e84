#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/png_read.h"
#include "image/sprite_image.h"

namespace orvex {

// Reads a PNG of 1..60 x 1..40 pixels as a sprite. An indexed PNG whose
// palette is the default palette (or its beginning) keeps its indices; any
// other pixel becomes its nearest default colour, and one less than half
// opaque becomes colour 0. False with a message for anything else: not a
// PNG, a damaged or truncated one, an empty or too large image.
// The PNG is read as a stream, in bounded memory and time whatever its
// chunks declare (see ReadPngChunks).
bool DecodeSpritePng(const PngSource& source, SpriteImage& sprite, std::string& error);
bool DecodeSpritePng(std::span<const uint8_t> bytes, SpriteImage& sprite, std::string& error);

constexpr int kMaxPngScale = 32;

// The sprite as an indexed PNG in the default palette, each pixel a
// scale x scale block (1..kMaxPngScale); colour 0 transparent when asked.
bool EncodeSpritePng(const SpriteImage& sprite, int scale, bool transparentZero, std::vector<uint8_t>& out,
                     std::string& error);

}  // namespace orvex
