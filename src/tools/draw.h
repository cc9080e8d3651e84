#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// DRAW's click, which LINE, RECT and CIRCLE's centre make first as well:
// cell (i, j) takes the drawing colour unless it has it already, with the
// pointer hidden meanwhile. True when it was painted.
bool SetPixelClick(Program& p, int16_t i, int16_t j);

}  // namespace orvex
