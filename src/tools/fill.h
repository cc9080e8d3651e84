#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// Repaints the area of colour fillTarget around sprite pixel (x, y) in the
// drawing colour. The caller makes sure the two colours differ and hides
// the pointer.
void FloodFill(Program& p, int16_t x, int16_t y);

}  // namespace orvex
