#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/surface.h"

namespace orvex::test {

// A pixel of the whole screen, whatever the viewport: what is shown there.
inline uint8_t ScreenPixel(const GraphicsSurface& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(y * kScreenWidth + x)];
}

}  // namespace orvex::test
