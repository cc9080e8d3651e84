#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas/state.h"
#include "machine/machine.h"
#include "machine/registers.h"

namespace orvex {

// The program's side of the mouse: what the driver answered at reset, the
// masks of the last shape selected, and the register block of every call.
struct MouseServices {
  bool mousePresent = false;
  std::array<uint8_t, 64> shapeBuffer{};
  Registers regs;
};

// The text cursor on the 40 x 25 grid of 8 x 8 cells, numbered from 1.
// Echoed characters are drawn in `colour` on black, and only in columns up
// to `lastColumn`: the rest of the line is kept but not shown.
struct TextCursor {
  int column = 1;
  int row = 1;
  int colour = 15;
  int lastColumn = 40;
};

// The keyboard's line input. The buffer keeps its bytes from one line to
// the next, which is what Ctrl-D and Ctrl-F recall; a fresh buffer holds
// only zeros, so there is nothing to recall.
struct LineInput {
  static constexpr std::size_t kSize = 128;
  static constexpr std::size_t kMaxChars = kSize - 2;  // room for CR LF
  std::array<uint8_t, kSize> buffer{};
  TextCursor cursor;
};

// One run of the program: the machine it runs on, its command line and its
// own state. Every operation of the program takes it explicitly.
struct Program {
  Program(Machine& m, std::vector<std::string> arguments) : machine(m), args(std::move(arguments)) {}
  Machine& machine;
  std::vector<std::string> args;  // the parameters, without the program name
  MouseServices mouse;
  EditorState state;
  LineInput lineInput;  // the keyboard's kept line and text cursor
  // Told of every PlotCell, in order; lets a check see the order in which
  // a tool paints.
  std::function<void(int16_t i, int16_t j, uint16_t colour)> plotObserver;

  GraphicsSurface& screen() { return machine.screen; }
  Devices& dev() { return machine.dev; }
};

}  // namespace orvex
