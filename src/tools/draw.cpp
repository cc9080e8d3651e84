/*
 * Paints a single sprite cell in the drawing colour.
 */
#include "tools/draw.h"

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "ui/mouse.h"

namespace orvex {

bool SetPixelClick(Program& p, int16_t i, int16_t j) {
  const uint16_t colour = DrawColour(p.state);
  // Returns before modified is set, so a click without effect leaves it alone.
  if (SpritePixel(p, i, j) == colour) return false;
  MouseHide(p);
  PlotCell(p, i, j, colour);
  p.state.modified = true;
  MouseShow(p);
  return true;
}

}  // namespace orvex
