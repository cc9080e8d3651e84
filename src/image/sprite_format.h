#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/surface.h"

namespace orvex {

// A sprite file is the preview's image block, byte for byte: width and
// height (full counts, little-endian words), the pixels row by row, filler.
constexpr uint16_t kMaxSpriteWidth = 60, kMaxSpriteHeight = 40;
constexpr std::size_t kSpriteHeaderSize = 4;
constexpr const char* kSpriteExtension = ".TPS";

constexpr bool SpriteHeaderValid(uint16_t w, uint16_t h) {
  return w >= 1 && w <= kMaxSpriteWidth && h >= 1 && h <= kMaxSpriteHeight;
}

// The image block of a w x h sprite, filler included.
constexpr std::size_t SpriteBlockSize(uint16_t w, uint16_t h) { return ImageBlockSize(w, h); }

// The largest block a sprite file can hold (60 x 40).
constexpr std::size_t kMaxSpriteBlockSize = SpriteBlockSize(kMaxSpriteWidth, kMaxSpriteHeight);

}  // namespace orvex
