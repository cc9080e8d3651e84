/*
 * Answers the mouse interrupt's functions from the state in MouseDriver, while the device
 * notifications feed position and buttons into that same state. A move or a new range ends in
 * Keep, which pulls the position back inside the range. The reset needs no such step, as it sets
 * the full range and a point within it.
 */
#include "machine/mouse_driver.h"

#include <algorithm>

namespace orvex {
namespace {

// The driver's own arrow, the shape it has after a reset.
constexpr std::array<uint16_t, 16> kDefaultScreenMask = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF,
                                                         0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF, 0x10FF,
                                                         0x30FF, 0xF87F, 0xF87F, 0xFC7F};
constexpr std::array<uint16_t, 16> kDefaultCursorMask = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
                                                         0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
                                                         0x0600, 0x0300, 0x0300, 0x0000};

// A register holding 0xFFFF counts as -1, so it clamps to the low bound and not the high one.
int Signed(uint16_t v) { return static_cast<int16_t>(v); }

void Keep(MouseDriver& d) {
  d.x = std::clamp(d.x, d.minX, d.maxX);
  d.y = std::clamp(d.y, d.minY, d.maxY);
}

}  // namespace

void MouseDriverService(MouseDriver& d, Registers& r) {
  if (!d.installed) return;
  switch (r.ax) {
    case 0:
      r.ax = 0xFFFF;
      r.bx = 3;
      d.minX = 0;
      d.maxX = 639;
      d.minY = 0;
      d.maxY = 199;
      d.x = 320;
      d.y = 100;
      d.visibility = -1;
      d.screenMask = kDefaultScreenMask;
      d.cursorMask = kDefaultCursorMask;
      d.hotX = d.hotY = 0;
      break;
    case 1:
      // Showing stops at 0 but hiding keeps counting down: after two hides from 0, it takes two
      // shows to bring the pointer back.
      if (d.visibility < 0) ++d.visibility;
      break;
    case 2: --d.visibility; break;
    case 4:
      d.x = Signed(r.cx);
      d.y = Signed(r.dx);
      Keep(d);
      break;
    case 7:
      // The bounds may come in either order; sorting them keeps minX <= maxX, which std::clamp in
      // Keep requires.
      d.minX = std::clamp(std::min(Signed(r.cx), Signed(r.dx)), 0, 639);
      d.maxX = std::clamp(std::max(Signed(r.cx), Signed(r.dx)), 0, 639);
      Keep(d);
      break;
    case 8:
      d.minY = std::clamp(std::min(Signed(r.cx), Signed(r.dx)), 0, 199);
      d.maxY = std::clamp(std::max(Signed(r.cx), Signed(r.dx)), 0, 199);
      Keep(d);
      break;
    case 9:
      d.hotX = Signed(r.bx);
      d.hotY = Signed(r.cx);
      if (r.far != nullptr) {
        for (std::size_t i = 0; i < 16; ++i) {
          // Words are stored low byte first: the screen mask in bytes 0 to 31, the cursor mask in
          // 32 to 63.
          d.screenMask[i] = static_cast<uint16_t>(r.far[2 * i] | (r.far[2 * i + 1] << 8));
          d.cursorMask[i] = static_cast<uint16_t>(r.far[32 + 2 * i] | (r.far[33 + 2 * i] << 8));
        }
      }
      break;
    default: break;
  }
}

void MouseDeviceMoveTo(MouseDriver& d, int driverX, int driverY) {
  d.x = driverX;
  d.y = driverY;
  Keep(d);
}

void MouseDeviceButton(MouseDriver& d, int bit, bool down) {
  uint16_t mask = static_cast<uint16_t>(1u << bit);
  d.buttons = static_cast<uint16_t>(down ? (d.buttons | mask) : (d.buttons & ~mask));
}

}  // namespace orvex
