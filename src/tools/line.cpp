#include "tools/line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "tools/current_tool.h"
#include "tools/draw.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// Halves away from zero, as the rows of a line are chosen.
int Round(double v) { return static_cast<int>(std::lround(v)); }

// Ends inside the sprite keep every pixel inside; a pixel off the sprite
// is dropped rather than painted over the rest of the screen.
void Plot(Program& p, int i, int j, uint16_t colour) {
  if (i < 0 || j < 0 || i >= p.state.spriteWidth || j >= p.state.spriteHeight) return;
  PlotCell(p, static_cast<int16_t>(i), static_cast<int16_t>(j), colour);
}

}  // namespace

void DrawLine(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  if (x1 == x2) {
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) Plot(p, x1, y, colour);
    return;
  }
  // Left to right, so either order of the ends gives the same pixels.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The order of these operations fixes which way the exact halves round;
  // each product gets a statement of its own so that no fused multiply-add
  // can round differently.
  const double slope = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
  const double first = slope * x1;
  const double intercept = y1 - first;
  int prevY = Round(first + intercept);
  for (int x = x1; x <= x2; ++x) {
    const double product = slope * x;
    const int y = Round(product + intercept);
    // A steep stretch becomes a run in the column where the row jumps.
    if (std::abs(prevY - y) > 1) {
      for (int k = std::min(prevY, y) + 1; k <= std::max(prevY, y) - 1; ++k) Plot(p, x, k, colour);
    }
    prevY = y;
    Plot(p, x, y, colour);
  }
}

void LineEndClick(Program& p, int16_t i, int16_t j) {
  EditorState& st = p.state;
  SetPixelClick(p, i, j);
  MouseHide(p);
  DrawLine(p, st.anchorX, st.anchorY, i, j, DrawColour(st));
  st.modified = true;
  SelectTool(p, kToolDraw);
  MouseShow(p);
}

}  // namespace orvex
