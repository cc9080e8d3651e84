#include "tools/flip.h"

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// The sprite has no copy but the preview: each pair is read and written back
// crosswise, far pixel first.
void Exchange(Program& p, int nearX, int nearY, int farX, int farY) {
  const uint8_t t = SpritePixel(p, farX, farY);
  PlotCell(p, static_cast<int16_t>(farX), static_cast<int16_t>(farY), SpritePixel(p, nearX, nearY));
  PlotCell(p, static_cast<int16_t>(nearX), static_cast<int16_t>(nearY), t);
}

}  // namespace

void FlipVertical(Program& p) {
  const int w = p.state.spriteWidth, h = p.state.spriteHeight;
  MouseHide(p);
  for (int i = 0; i <= h / 2 - 1; ++i)
    for (int j = 0; j <= w - 1; ++j) Exchange(p, j, i, j, h - 1 - i);
  MouseShow(p);
}

void FlopHorizontal(Program& p) {
  const int w = p.state.spriteWidth, h = p.state.spriteHeight;
  MouseHide(p);
  for (int i = 0; i <= w / 2 - 1; ++i)
    for (int j = 0; j <= h - 1; ++j) Exchange(p, i, j, w - 1 - i, j);
  MouseShow(p);
}

}  // namespace orvex
