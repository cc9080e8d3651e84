/*
 * Drives the program's mouse services against a simulated driver and checks both ends: what the
 * services hand back to the program and what state the driver is left in. Each test builds its own
 * ProgramOnReplay and calls MouseInit before it uses the mouse, so confinement, hide depth and
 * shape do not carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include "support/program_fixture.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

using test::ProgramOnReplay;

TEST(MouseServices, PositionsRoundTripThroughTheDriver) {
  ProgramOnReplay r;
  Program& p = r.program;
  MouseInit(p);
  ASSERT_TRUE(p.mouse.mousePresent);
  MouseConfine(p, 1, 1, 320, 200);
  for (uint16_t x = 1; x <= 320; ++x) {
    // The factor 7 moves y at a different pace from x, so swapped axes cannot pass: x = 30 gives 1
    // + 210 % 200 = 11.
    uint16_t y = static_cast<uint16_t>(1 + (x * 7) % 200);
    MouseMoveTo(p, x, y);
    uint16_t rx = 0, ry = 0;
    MouseRead(p, rx, ry);
    ASSERT_EQ(rx, x);
    ASSERT_EQ(ry, y);
  }
  MouseMoveTo(p, 160, 100);
  // The driver side counts from 0, so position 160,100 lands on column 159, row 99.
  EXPECT_EQ(PointerColumn(r.machine.mouse), 159);
  EXPECT_EQ(PointerRow(r.machine.mouse), 99);
}

TEST(MouseServices, FullScreenConfinementReadsOneTo320ByOneTo200) {
  ProgramOnReplay r;
  Program& p = r.program;
  MouseInit(p);
  MouseConfine(p, 1, 1, 320, 200);
  // Driver columns are half a pixel wide: 639 / 2 + 1 = 320. Positions outside the confinement
  // read as its nearest edge.
  struct Case {
    int driverX, driverY;
    uint16_t x, y;
  } cases[] = {{0, 0, 1, 1}, {-10, -10, 1, 1}, {639, 199, 320, 200}, {5000, 5000, 320, 200}};
  for (const Case& c : cases) {
    MouseDeviceMoveTo(r.machine.mouse, c.driverX, c.driverY);
    uint16_t x = 0, y = 0;
    MouseRead(p, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(MouseServices, HideAndShowNest) {
  ProgramOnReplay r;
  Program& p = r.program;
  MouseInit(p);
  const MouseDriver& d = r.machine.mouse;
  EXPECT_FALSE(PointerVisible(d));  // the reset hides it
  MouseShow(p);
  EXPECT_TRUE(PointerVisible(d));
  MouseHide(p);
  // Hides add up, so one show after two hides leaves the pointer hidden.
  MouseHide(p);
  MouseShow(p);
  EXPECT_FALSE(PointerVisible(d));
  MouseShow(p);
  EXPECT_TRUE(PointerVisible(d));
  // A show while the pointer is already visible is not saved up; the single hide below must still
  // take effect.
  MouseShow(p);
  EXPECT_TRUE(PointerVisible(d));
  MouseHide(p);
  EXPECT_FALSE(PointerVisible(d));
}

TEST(MouseServices, ShapeOneIsTheArrowAndBadNumbersKeepTheBuffer) {
  ProgramOnReplay r;
  Program& p = r.program;
  MouseInit(p);
  MouseSetShape(p, 1);
  const MouseDriver& d = r.machine.mouse;
  EXPECT_EQ(d.screenMask[0], 0x3FFF);
  EXPECT_EQ(d.screenMask[15], 0xFC7F);
  EXPECT_EQ(d.cursorMask[8], 0x7F80);
  EXPECT_EQ(d.hotX, 0);
  EXPECT_EQ(d.hotY, 0);
  auto before = p.mouse.shapeBuffer;
  // A shape number out of range must leave both the program's buffer and the driver's masks as
  // they were.
  MouseSetShape(p, 12);
  EXPECT_EQ(p.mouse.shapeBuffer, before);
  EXPECT_EQ(d.cursorMask[8], 0x7F80);
}

TEST(MouseServices, ChordReadsAsThree) {
  ProgramOnReplay r("press left\npress right\nwait 10");
  Program& p = r.program;
  MouseInit(p);
  uint16_t x = 0, y = 0;
  EXPECT_EQ(MouseRead(p, x, y), 3);
}

}  // namespace
}  // namespace orvex
