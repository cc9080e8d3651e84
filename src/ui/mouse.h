#pragma once
#include <array>
#include <cstdint>

#include "canvas/program.h"

namespace orvex {

int16_t MouseReset(Program& p);
void MouseShow(Program& p);
void MouseHide(Program& p);
// Buttons and the 1-based pointer position (x 1..320, y 1..200).
uint16_t MouseRead(Program& p, uint16_t& x, uint16_t& y);
void MouseMoveTo(Program& p, uint16_t x, uint16_t y);
void MouseConfine(Program& p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void MouseSetShape(Program& p, uint16_t shape);
void MouseInit(Program& p);

// Shapes 1 to 11: 16 screen-mask words, then 16 cursor-mask words.
extern const std::array<std::array<uint16_t, 32>, 11> cursorShapes;

}  // namespace orvex
