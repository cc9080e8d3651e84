#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// A straight line of sprite pixels, both ends included, through PlotCell.
// Pixels off the sprite are left out. The caller hides the pointer.
void DrawLine(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);

}  // namespace orvex
