#pragma once
#include <array>
#include <cstdint>

namespace orvex {

struct Rgb {
  uint8_t r, g, b;
};

// The standard default palette of the 320 x 200, 256-colour mode: 16 basic
// colours, 16 greys, 216 entries of 24 hues x 3 saturations x 3 intensities,
// then 8 black. The program never changes it.
extern const std::array<Rgb, 256> kDefaultPalette;

}  // namespace orvex
