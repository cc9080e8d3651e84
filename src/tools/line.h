#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// A straight line of sprite pixels, both ends included, through PlotCell.
// Pixels off the sprite are left out. The caller hides the pointer.
void DrawLine(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);

// The second click of LINE: the cell is painted as under DRAW, then the
// line from the anchor to it, and DRAW is the tool again.
void LineEndClick(Program& p, int16_t i, int16_t j);

}  // namespace orvex
