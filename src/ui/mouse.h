#pragma once
#include <array>
#include <cstdint>

#include "canvas/program.h"

namespace orvex {

int16_t MouseReset(Program& p);
void MouseShow(Program& p);
void MouseHide(Program& p);
// Buttons and the 1-based pointer position (x 1..320, y 1..200). Inline:
// every polling loop calls it once a round.
inline uint16_t MouseRead(Program& p, uint16_t& x, uint16_t& y) {
  p.mouse.regs.ax = 3;
  p.dev().MouseCall(p.machine, p.mouse.regs);
  x = static_cast<uint16_t>(p.mouse.regs.cx / 2 + 1);
  y = static_cast<uint16_t>(p.mouse.regs.dx + 1);
  return p.mouse.regs.bx;
}
void MouseMoveTo(Program& p, uint16_t x, uint16_t y);
void MouseConfine(Program& p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void MouseSetShape(Program& p, uint16_t shape);
void MouseInit(Program& p);

// Shapes 1 to 11: 16 screen-mask words, then 16 cursor-mask words.
extern const std::array<std::array<uint16_t, 32>, 11> cursorShapes;

}  // namespace orvex
