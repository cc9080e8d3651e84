#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// The outline of the rectangle with opposite corners (x1, y1) and (x2, y2),
// a side at a time: row y1, column x1, column x2, row y2. The caller hides
// the pointer.
void DrawRectangle(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);

// The second click of RECT: the cell is painted as under DRAW, then the
// rectangle from the anchor to it, and DRAW is the tool again.
void RectCornerClick(Program& p, int16_t i, int16_t j);

}  // namespace orvex
