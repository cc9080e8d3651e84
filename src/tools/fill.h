#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// Repaints the area of colour fillTarget around sprite pixel (x, y) in the
// drawing colour. The caller makes sure the two colours differ (with equal
// colours painted pixels would still match and the fill would not end) and
// hides the pointer.
void FloodFill(Program& p, int16_t x, int16_t y);

// FILL's click: the area around cell (i, j) takes the drawing colour, unless
// it has that colour already; then DRAW is the tool again either way.
void FillClick(Program& p, int16_t i, int16_t j);

}  // namespace orvex
