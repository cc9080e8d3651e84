#pragma once
#include <functional>
#include <string>

#include "machine/devices.h"
#include "machine/keyboard.h"
#include "machine/mouse_driver.h"
#include "machine/surface.h"

namespace orvex {

// The machine the program runs on: its screen, mouse driver and keyboard,
// and the front end's devices behind them.
struct Machine {
  explicit Machine(Devices& d) : dev(d) {}
  Devices& dev;
  GraphicsSurface screen;
  MouseDriver mouse;
  Keyboard keys;
  // Set by the program while it runs: a copy of whatever ending at once
  // would lose, as a function that keeps that copy, may run on any thread
  // and returns a line saying where; empty when all is saved. A front end
  // that must end the program from outside keeps it first.
  std::function<std::function<std::string()>()> unsavedCopy;
  std::function<std::string()> openFileName;  // set with it: the file of the work on screen, "" for none
};

}  // namespace orvex
