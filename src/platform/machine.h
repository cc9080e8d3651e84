#pragma once
#include "platform/devices.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace orvex {

// The machine the program runs on: its screen, mouse driver and keyboard,
// and the platform's devices behind them.
struct Machine {
  explicit Machine(Devices& d) : dev(d) {}
  Devices& dev;
  GraphicsSurface screen;
  MouseDriver mouse;
  Keyboard keys;
};

}  // namespace orvex
