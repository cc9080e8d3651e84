#pragma once
#include <array>
#include <cstdint>

#include "machine/mouse_driver.h"
#include "machine/surface.h"

namespace orvex {

using ScreenImage = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// The screen as a person sees it: the pixels with the pointer combined over
// them from its masks where the driver shows it. A mask bit of the cursor
// mask toggles the low four bits, so the arrow is white on a black pixel.
void ComposeView(const GraphicsSurface& s, const MouseDriver& d, ScreenImage& out);

}  // namespace orvex
