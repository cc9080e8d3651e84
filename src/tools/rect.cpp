/*
 * Builds RECT's outline from four DrawLine calls; these take their ends in either order, so the
 * second corner may lie on any side of the anchor, and adjoining sides share their corner pixel.
 */
#include "tools/rect.h"

#include "canvas/program.h"
#include "tools/current_tool.h"
#include "tools/draw.h"
#include "tools/line.h"
#include "ui/mouse.h"

namespace orvex {

void DrawRectangle(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  DrawLine(p, x1, y1, x2, y1, colour);
  DrawLine(p, x1, y1, x1, y2, colour);
  DrawLine(p, x2, y1, x2, y2, colour);
  DrawLine(p, x1, y2, x2, y2, colour);
}

void RectCornerClick(Program& p, int16_t i, int16_t j) {
  EditorState& st = p.state;
  SetPixelClick(p, i, j);
  MouseHide(p);
  DrawRectangle(p, st.anchorX, st.anchorY, i, j, DrawColour(st));
  st.modified = true;
  MouseShow(p);
  SelectTool(p, kToolDraw);
}

}  // namespace orvex
