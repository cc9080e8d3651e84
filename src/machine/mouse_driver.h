#pragma once
#include <array>
#include <cstdint>

#include "machine/registers.h"

namespace orvex {

// The mouse driver of the 320 x 200 mode: horizontal driver coordinates 0 to
// 639 (two per pixel column), vertical 0 to 199. It keeps its own state; the
// the front ends feed it motion and buttons, the program reaches it by interrupt.
struct MouseDriver {
  bool installed = true;
  int x = 320, y = 100;  // driver coordinates
  uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  int visibility = -1;  // the pointer is drawn only at 0
  std::array<uint16_t, 16> screenMask{};
  std::array<uint16_t, 16> cursorMask{};
  int hotX = 0, hotY = 0;
};

// Every function but the read (3), which the program issues at every poll
// and MouseInterrupt answers inline.
void MouseDriverService(MouseDriver& d, Registers& r);

// Software interrupt 33h: functions 0 (reset), 1 (show), 2 (hide), 3 (read),
// 4 (move), 7 and 8 (confine), 9 (shape). Without a driver nothing answers
// and the registers stay as they were.
inline void MouseInterrupt(MouseDriver& d, Registers& r) {
  if (r.ax != 3) {
    MouseDriverService(d, r);
  } else if (d.installed) {
    r.bx = d.buttons;
    r.cx = static_cast<uint16_t>(d.x);
    r.dx = static_cast<uint16_t>(d.y);
  }
}

// Notifications from the pointing device. Positions are kept inside the
// confinement, as the driver keeps them.
void MouseDeviceMoveTo(MouseDriver& d, int driverX, int driverY);
void MouseDeviceButton(MouseDriver& d, int bit, bool down);

inline bool PointerVisible(const MouseDriver& d) { return d.installed && d.visibility == 0; }
inline int PointerColumn(const MouseDriver& d) { return d.x / 2; }
inline int PointerRow(const MouseDriver& d) { return d.y; }

}  // namespace orvex
