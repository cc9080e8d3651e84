#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// The first click of LINE, RECT and CIRCLE: the cell is painted as under
// DRAW and becomes the anchor (anchorX, anchorY) that the second click
// draws from. A button still held after the pause is that second click.
void AnchorClick(Program& p, int16_t i, int16_t j);

}  // namespace orvex
