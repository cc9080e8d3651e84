/*
 * Starts the program's workspace and compares single screen pixels with fixed coordinates and
 * colours, then checks position look-ups and the marks around the strip boxes. The look-up tests
 * need no running program: they set HitRegion and ClickedIn against the region table in the test
 * support code, which serves as the reference. The drawing tests each build their own Workspace,
 * so marks made in one do not reach another. Pixels count from 0 and region positions from 1, so
 * the two sets of numbers cannot be compared directly.
 */
#include "ui/workspace.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/startup.h"
#include "support/program_fixture.h"
#include "support/region_table.h"

namespace orvex {
namespace {

// The base supplies `program`, so it is built before the constructor here draws on its screen.
struct Workspace : test::ProgramOnReplay {
  Workspace() { test::StartWorkspace(program); }
  uint8_t At(int x, int y) { return GetPixel(program.screen(), x, y); }
};

// The one region a 1-based position hits, or -1; fails on an overlap.
int RegionAt(uint16_t x, uint16_t y) {
  int found = -1;
  for (uint16_t r = 0; r <= 42; ++r) {
    if (!test::InRegion(r, x, y)) continue;
    // EXPECT rather than ASSERT lets the scan go on, so three regions sharing a position give two
    // failures, and the last of them is returned.
    EXPECT_EQ(found, -1) << "regions " << found << " and " << r << " overlap at " << x << "," << y;
    found = r;
  }
  return found;
}

TEST(Workspace, FramesFillsAndBackgroundAtTheirCoordinates) {
  Workspace w;
  struct Case {
    int x, y, colour;
    const char* what;
  } cases[] = {
      {0, 0, 22, "background"},
      {319, 199, 22, "background"},
      {1, 100, 22, "left of the editing area"},
      {244, 100, 22, "editing area to preview"},
      {100, 12, 22, "between the strips"},
      {100, 34, 22, "above the editing area"},
      {100, 198, 22, "below the editing area"},
      {280, 81, 22, "preview to panel"},
      {280, 133, 22, "panel to buttons"},
      {280, 140, 22, "between button columns"},
      {281, 191, 22, "between button columns"},
      {317, 100, 22, "right edge"},
      {2, 2, 47, "bank strip frame"},
      {243, 11, 47, "bank strip frame"},
      {2, 13, 47, "colour strip frame"},
      {243, 33, 47, "colour strip frame"},
      {3, 3, 0, "bank strip fill"},
      {3, 32, 0, "colour strip fill"},
      {2, 35, 0, "editing area, no outline"},
      {243, 197, 0, "editing area, no outline"},
      {245, 35, 47, "preview frame"},
      {316, 80, 47, "preview frame"},
      {246, 36, 0, "preview interior"},
      {315, 79, 0, "preview interior"},
      {245, 82, 47, "panel frame"},
      {316, 132, 47, "panel frame"},
      {246, 83, 0, "panel interior"},
      {315, 131, 0, "panel interior"},
  };
  for (const Case& c : cases) EXPECT_EQ(w.At(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;

  // Five rows of buttons, 13 apart and 12 high: k = 0 covers rows 134 to 145, row 146 is the gap,
  // and k = 1 starts at 147. The last ends at 197 and has no gap to check.
  for (int k = 0; k < 5; ++k) {
    int top = 134 + 13 * k, bottom = 145 + 13 * k;
    for (int left : {245, 282}) {
      int right = left + 34;
      EXPECT_EQ(w.At(left, top), 47) << k;
      EXPECT_EQ(w.At(right, bottom), 47) << k;
      EXPECT_EQ(w.At(left + 1, top + 1), 0) << k;  // the corner of the black fill, clear of the label
      EXPECT_EQ(w.At(right - 1, bottom - 1), 0) << k;
    }
    if (k < 4) {
      EXPECT_EQ(w.At(260, bottom + 1), 22) << "between button rows " << k;
    }
  }

  // Boxes are 11 wide at a step of 15: box 0 spans 5 to 15 and box 1 starts at 20.
  for (int i = 0; i < 16; ++i) {
    int left = 15 * i + 5, right = 15 * i + 15;
    EXPECT_EQ(w.At(left, 4), 15) << "bank box " << i;
    EXPECT_EQ(w.At(right, 9), 15) << "bank box " << i;
    // A bank box shows the first colour of its bank, 48 for box 3.
    EXPECT_EQ(w.At(left + 5, 6), 16 * i) << "bank box " << i;
    EXPECT_EQ(w.At(left, 15), 15) << "colour box " << i;
    EXPECT_EQ(w.At(right, 31), 15) << "colour box " << i;
    EXPECT_EQ(w.At(left + 5, 23), i) << "colour box " << i;
    // The gap is four pixels, 16 to 19 after box 0. After box 15 it stops at 242, because 243 is
    // the strip's frame in colour 47.
    for (int gap = right + 1; gap <= right + 4 && gap <= 243 - 1; ++gap) {
      EXPECT_EQ(w.At(gap, 6), 0) << "gap after bank box " << i;
      EXPECT_EQ(w.At(gap, 23), 0) << "gap after colour box " << i;
    }
    // This pixel is the top left corner of the frame a mark would draw, so black means that the
    // box is unmarked.
    EXPECT_EQ(w.At(left - 1, 3), 0) << "no bank mark before the loop";
    EXPECT_EQ(w.At(left - 1, 14), 0) << "no column mark before the loop";
  }
  EXPECT_TRUE(PointerVisible(w.machine.mouse));
}

TEST(HitRegion, EdgesGapsAndTheEditingAreasLimits) {
  struct Case {
    uint16_t x, y;
    int region;
  } cases[] = {
      {5, 15, 0},     {15, 31, 0},    {16, 20, -1},   {19, 20, -1},   {20, 20, 1},    {240, 31, 15},
      {241, 20, -1},  {4, 20, -1},    {5, 14, -1},    {5, 32, -1},    {5, 4, 27},     {15, 9, 27},
      {230, 4, 42},   {240, 9, 42},   {241, 9, -1},   {5, 3, -1},     {16, 6, -1},    {245, 134, 16},
      {279, 145, 16}, {280, 140, -1}, {281, 140, -1}, {282, 134, 17}, {316, 145, 17}, {317, 140, -1},
      {260, 146, -1}, {260, 147, 18}, {300, 152, 19}, {260, 159, -1}, {260, 165, 20}, {300, 165, 21},
      {260, 172, -1}, {260, 178, 22}, {300, 178, 23}, {260, 185, -1}, {260, 197, 24}, {316, 197, 25},
      {316, 198, -1}, {244, 140, 26}, {3, 34, 26},    {244, 196, 26}, {2, 34, -1},    {3, 33, -1},
      {245, 100, -1}, {100, 197, -1}, {1, 1, -1},     {320, 200, -1}, {0, 0, -1},     {65535, 65535, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegionAt(c.x, c.y), c.region) << c.x << "," << c.y;
    // The table helper says -1 for a miss where HitRegion says kNoRegion, so the expected value is
    // translated.
    EXPECT_EQ(HitRegion(c.x, c.y), c.region < 0 ? kNoRegion : c.region) << c.x << "," << c.y;
  }
  for (uint16_t y = 10; y <= 14; ++y)
    for (uint16_t x = 1; x <= 320; ++x) ASSERT_EQ(RegionAt(x, y), -1) << x << "," << y;
  // No two regions share a position anywhere on the screen.
  for (uint16_t y = 1; y <= 200; ++y)
    for (uint16_t x = 1; x <= 320; ++x) RegionAt(x, y);
  // 43 is one past the last region, tried at a position that lies inside the editing area.
  EXPECT_FALSE(test::InRegion(43, 100, 100));
}

// The loop's one look-up agrees with the table of regions everywhere, off
// the screen and at the ends of the 16-bit range too.
TEST(ClickedIn, TheLoopsLookUpNamesTheOneRegionClicked) {
  // The ranges run 10 past the screen's 320 and 200. The four extra values sit where a 16-bit
  // number would change sign if taken as signed, and at the top of the range.
  std::vector<uint16_t> xs, ys;
  for (uint16_t v = 0; v <= 330; ++v) xs.push_back(v);
  for (uint16_t v = 0; v <= 210; ++v) ys.push_back(v);
  for (int v : {32767, 32768, 65534, 65535}) {
    xs.push_back(static_cast<uint16_t>(v));
    ys.push_back(static_cast<uint16_t>(v));
  }
  for (uint16_t y : ys)
    for (uint16_t x : xs) {
      uint16_t under = HitRegion(x, y);
      // Going up to 43 also shows that kNoRegion is none of these numbers: where the table has no
      // hit, `under` must differ from every r.
      for (uint16_t r = 0; r <= 43; ++r) ASSERT_EQ(test::InRegion(r, x, y), under == r) << r << " at " << x << "," << y;
      for (uint16_t buttons = 0; buttons <= 3; ++buttons)
        ASSERT_EQ(ClickedIn(x, y, buttons), buttons == 1 ? under : kNoRegion) << x << "," << y;
    }
}

TEST(ClickedIn, OnlyTheLeftButtonAlone) {
  // 3 and 7 contain the bit of button 1 along with others, so testing that bit alone would not
  // pass; the whole value must equal 1.
  for (uint16_t buttons : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{4}, uint16_t{7}}) {
    EXPECT_EQ(ClickedIn(260, 140, buttons) == kRegionExit, buttons == 1) << buttons;
    EXPECT_EQ(HitRegion(260, 140), kRegionExit);
  }
  EXPECT_EQ(ClickedIn(280, 140, 1), kNoRegion);
}

// Every colour-12 pixel of the rows from `top` to `bottom` lies on the frame of
// box `box`, and that frame is complete.
void ExpectOneFrame(Workspace& w, int box, int top, int bottom) {
  // The mark's frame lies one pixel outside the box: box 3 spans 50 to 60 and its frame 49 to 61.
  int left = 15 * box + 4, right = 15 * box + 16, on = 0;
  // One row more on either side catches a frame drawn too high or too low. The strip must show no
  // colour 12 of its own, since it would count as a stray mark.
  for (int y = top - 1; y <= bottom + 1; ++y)
    for (int x = 2; x <= 243; ++x) {
      if (w.At(x, y) != 12) continue;
      bool frame =
          (x == left || x == right || y == top || y == bottom) && x >= left && x <= right && y >= top && y <= bottom;
      EXPECT_TRUE(frame) << "stray mark pixel at " << x << "," << y;
      ++on;
    }
  // Each pixel is visited once, so a full count with no strays means a closed frame. The four
  // corners belong to two sides each and are taken off once: 13 by 19 gives 26 + 38 - 4 = 60.
  EXPECT_EQ(on, 2 * (right - left + 1) + 2 * (bottom - top + 1) - 4);
}

TEST(Marks, MoveWithoutTraceAndLeaveTheBoxesIntact) {
  Workspace w;
  Program& p = w.program;
  // The column mark goes from 15 to 3 and the bank mark from 0 to 15, so anything an unmark leaves
  // behind shows up as a stray pixel below.
  MarkColumn(p, 15);
  MarkBank(p, 0);
  UnmarkColumn(p, 15);
  MarkColumn(p, 3);
  UnmarkBank(p, 0);
  MarkBank(p, 15);
  // Redrawing with the column marked checks that the mark is still there afterwards. Bank 5 holds
  // colours 80 to 95; bank 0 would put colour 12 into box 12 and upset the count in
  // ExpectOneFrame.
  DrawColourStrip(p, 5 * 16);
  ExpectOneFrame(w, 3, 14, 32);
  ExpectOneFrame(w, 15, 3, 10);
  for (int i = 0; i < 16; ++i) {
    int left = 15 * i + 5, right = 15 * i + 15;
    for (int y = 15; y <= 31; ++y) {
      EXPECT_EQ(w.At(left, y), 15);
      EXPECT_EQ(w.At(right, y), 15);
    }
    for (int y = 4; y <= 9; ++y) EXPECT_EQ(w.At(left, y), 15);
    EXPECT_EQ(w.At(left + 5, 23), 80 + i) << "the strip shows bank 5";
    EXPECT_EQ(w.At(left + 5, 6), 16 * i) << "the bank strip is unchanged";
  }
  // Neighbouring frames never touch.
  MarkColumn(p, 4);
  // Frame 3 ends at 61 and frame 4 starts at 64, which leaves 62 and 63 black.
  EXPECT_EQ(w.At(15 * 3 + 17, 20), 0);
  EXPECT_EQ(w.At(15 * 3 + 18, 20), 0);
}

}  // namespace
}  // namespace orvex
