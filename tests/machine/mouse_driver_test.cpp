/*
 * Drives the mouse driver from both sides: device calls move the pointer and press buttons, and
 * register calls, as a program would make them, read back the result.
 */
#include <gtest/gtest.h>

#include "machine/mouse_driver.h"

namespace orvex {
namespace {

Registers Call(MouseDriver& d, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  MouseInterrupt(d, r);
  return r;
}

TEST(MouseDriver, ResetAnswersOnlyWhenInstalled) {
  MouseDriver present;
  EXPECT_EQ(Call(present, 0).ax, 0xFFFF);
  EXPECT_FALSE(PointerVisible(present));
  MouseDriver absent;
  absent.installed = false;
  EXPECT_EQ(Call(absent, 0).ax, 0);
}

TEST(MouseDriver, ConfinementKeepsDevicePositionsInside) {
  MouseDriver d;
  Call(d, 0);
  Call(d, 7, 279, 359);
  Call(d, 8, 164, 184);
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {{0, 0, 279, 164}, {639, 199, 359, 184}, {300, 170, 300, 170}, {-50, 1000, 279, 184}};
  for (const Case& c : cases) {
    MouseDeviceMoveTo(d, c.x, c.y);
    Registers r = Call(d, 3);
    EXPECT_EQ(r.cx, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(r.dx, c.wantY) << c.x << "," << c.y;
  }
  // A new confinement takes the pointer along; corners given in either order.
  Call(d, 7, 100, 50);
  // The bounds 100 and 50 are taken as 50 to 100, so the pointer, at 279 after the last case,
  // moves to 100.
  EXPECT_EQ(Call(d, 3).cx, 100);
}

TEST(MouseDriver, ButtonsAreBitsOfOneState) {
  MouseDriver d;
  MouseDeviceButton(d, 0, true);
  MouseDeviceButton(d, 1, true);
  EXPECT_EQ(Call(d, 3).bx, 3);
  // Pressing a held button again changes nothing: the state stays 3, and releasing button 0 leaves
  // 2.
  MouseDeviceButton(d, 1, true);
  MouseDeviceButton(d, 0, false);
  EXPECT_EQ(Call(d, 3).bx, 2);
}

}  // namespace
}  // namespace orvex
