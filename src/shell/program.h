#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/state.h"
#include "files/line_input.h"
#include "platform/machine.h"
#include "ui/mouse.h"

namespace orvex {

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
