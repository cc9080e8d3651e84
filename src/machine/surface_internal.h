#pragma once
#include "machine/surface.h"

namespace orvex {

// Stops the program with the graphics error when graphics mode is not up.
void RequireGraphics(const GraphicsSurface& s);

// One pixel at viewport-relative (x, y), dropped when outside the viewport.
inline void PlotClipped(GraphicsSurface& s, long x, long y, int colour) {
  const Viewport& v = s.view;
  long ax = x + v.x1, ay = y + v.y1;
  if (v.clip && (ax > v.x2 || ay > v.y2)) return;
  if (ax < 0 || ay < 0 || ax >= kScreenWidth || ay >= kScreenHeight) return;
  if (v.clip && (x < 0 || y < 0)) return;
  s.pixels[static_cast<std::size_t>(ay * kScreenWidth + ax)] = static_cast<uint8_t>(colour);
}

}  // namespace orvex
