/*
 * Copies the screen's pixels and combines the 16 by 16 mouse pointer with the copy, leaving the
 * surface itself unchanged.
 */
#include "machine/view.h"

namespace orvex {

void ComposeView(const GraphicsSurface& s, const MouseDriver& d, ScreenImage& out) {
  out = s.pixels;
  if (!PointerVisible(d)) return;
  int left = PointerColumn(d) - d.hotX, top = PointerRow(d) - d.hotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < 16; ++col) {
      int x = left + col;
      if (x < 0 || x >= kScreenWidth) continue;
      uint16_t bit = static_cast<uint16_t>(0x8000u >> col);
      uint8_t& p = out[static_cast<std::size_t>(y * kScreenWidth + x)];
      // The screen mask must act first: a clear bit blacks the pixel, and a set cursor bit then
      // makes that 0 ^ 0x0F = 15.
      if (!(d.screenMask[static_cast<std::size_t>(row)] & bit)) p = 0;
      if (d.cursorMask[static_cast<std::size_t>(row)] & bit) p = static_cast<uint8_t>(p ^ 0x0F);
    }
  }
}

}  // namespace orvex
