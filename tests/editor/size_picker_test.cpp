/*
 * Runs the sprite size picker on scripted mouse input and checks the size it stores, the buttons
 * it accepts and what it draws. Each Picker plays its whole script in the constructor, so a test
 * only looks at the state, screen and mouse afterwards. Whatever is visible only while the picker
 * is up has to be caught by shots written from within the script.
 */
#include "editor/size_picker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "backends/replay/replay_devices.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

// A picker on a fresh workspace; its rulers are up and its polls begin at
// t = 200.
struct Picker : test::ProgramOnReplay {
  // The added wait gives the picker time to finish after the last input. If nothing was accepted,
  // the script runs out during it and ReplayEnded leaves accepted false.
  explicit Picker(const std::string& text) : ProgramOnReplay(text + "wait 1000\n") {
    EXPECT_TRUE(parsed);
    test::StartWorkspace(program);
    // Both flags start out true so that the tests can see the picker clear them.
    program.state.fileNamed = true;
    program.state.modified = true;
    try {
      PickNewSpriteSize(program);
      accepted = true;
    } catch (const ReplayEnded&) {
    }
  }
  bool accepted = false;
};

// The first wait carries the input past t = 200, when polling begins. The pointer moves 20 ms
// ahead of the click.
std::string ClickAt(int x, int y) {
  return "wait 300\nmove " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\nclick " + std::to_string(x) +
         " " + std::to_string(y) + "\n";
}

// The size is the whole part of (x - 30) / 3 by (y - 55) / 3, held to 1..60 and 1..40: x = 35
// gives 1, x = 36 gives 2, and y = 100 gives 15. The cell is the smaller of 240 / w and 160 / h,
// so 10 x 5 gets min(24, 32) = 24. Without a move the picker stands at 60 x 40, and a button
// already held when it starts accepts that.
TEST(PickNewSpriteSize, SnapsThePointerToWholeSpritePixels) {
  struct Case {
    const char* name;
    std::string input;
    int16_t w, h, cell;
  } cases[] = {
      {"no move", "wait 300\npress left\nwait 50\nrelease left\n", 60, 40, 4},
      {"held from before the picker", "press left\nwait 400\n", 60, 40, 4},
      {"top-left limit", ClickAt(33, 58), 1, 1, 160},
      {"beyond the limits", ClickAt(1, 1), 1, 1, 160},
      {"x 34", ClickAt(34, 100), 1, 15, 10},
      {"x 35", ClickAt(35, 100), 1, 15, 10},
      {"x 36", ClickAt(36, 100), 2, 15, 10},
      {"y 59", ClickAt(100, 59), 23, 1, 10},
      {"y 60", ClickAt(100, 60), 23, 1, 10},
      {"y 61", ClickAt(100, 61), 23, 2, 10},
      {"labels 30 and 20", ClickAt(120, 115), 30, 20, 8},
      {"bottom-right limit", ClickAt(320, 200), 60, 40, 4},
      {"right button first",
       "wait 300\nmove 60 70\nwait 5\npress right\nwait 20\nrelease right\nwait 20\n" + ClickAt(60, 70), 10, 5, 24},
  };
  for (const Case& c : cases) {
    Picker k(c.input);
    const EditorState& st = k.program.state;
    ASSERT_TRUE(k.accepted) << c.name;
    EXPECT_EQ(st.spriteWidth, c.w) << c.name;
    EXPECT_EQ(st.spriteHeight, c.h) << c.name;
    EXPECT_EQ(st.cellSize, c.cell) << c.name;
    EXPECT_TRUE(st.spriteExists);
    EXPECT_FALSE(st.modified);
    EXPECT_FALSE(st.fileNamed) << "the first SAVE asks for a name";
  }
}

// The left button has to be down alone. In the second script no wait separates the two presses, so
// both are down together, and they stay down until the script ends.
TEST(PickNewSpriteSize, NoOtherButtonAccepts) {
  for (const char* input :
       {"wait 300\nmove 60 70\nwait 5\npress right\n", "wait 300\nmove 60 70\nwait 5\npress left\npress right\n",
        "wait 300\nmove 60 70\nwait 5\npress middle\n"}) {
    Picker k(input);
    EXPECT_FALSE(k.accepted) << input;
    EXPECT_FALSE(k.program.state.spriteExists) << input;
  }
}

TEST(PickNewSpriteSize, RulersAndGuidesFollowThePointerThenMakeWayForTheSprite) {
  std::filesystem::path dir = test::TempDir("picker");
  // The first shot shows the picker at its starting size of 60 x 40, the second 20 ms after the
  // move to 30 x 20; the click then accepts that size.
  Picker k("wait 300\nshot " + (dir / "start.png").string() + "\nmove 120 115\nwait 20\nshot " +
           (dir / "moved.png").string() + "\nwait 20\nclick 120 115\n");
  ASSERT_TRUE(k.accepted);
  ScreenImage start = test::ReadShot(dir / "start.png"), moved = test::ReadShot(dir / "moved.png");

  // Axes and ticks: long every 15 pixels, short every 3, all outside the axes.
  for (int x = 30; x <= 210; ++x) {
    EXPECT_EQ(test::At(start, x, 55), 15) << x;
    // The first row of the tick, or 55 for none. A short tick stands for one sprite pixel and a
    // long one for five. The plain x works here because 30 is itself a multiple of 15; the side
    // ruler has to subtract its origin of 55 first.
    int top = x % 15 == 0 ? 50 : x % 3 == 0 ? 52 : 55;
    for (int y = 50; y <= 54; ++y) ASSERT_EQ(test::At(start, x, y) == 15, y >= top) << x << "," << y;
  }
  for (int y = 55; y <= 175; ++y) {
    EXPECT_EQ(test::At(start, 30, y), 15) << y;
    int left = (y - 55) % 15 == 0 ? 26 : (y - 55) % 3 == 0 ? 28 : 30;
    for (int x = 26; x <= 29; ++x) ASSERT_EQ(test::At(start, x, y) == 15, x >= left) << x << "," << y;
  }

  // Yellow labels: along the top ending on row 48, down the side ending on column 25.
  for (int n = 0; n <= 60; n += 10) {
    // Finds the box around the yellow pixels near tick n. With none found, bottom stays -1 and the
    // check fails. Comparing x1 + x2 with twice the tick's column avoids halves: a difference of 2
    // lets the middle be one pixel off.
    int x1 = 999, x2 = -1, bottom = -1;
    for (int y = 36; y <= 49; ++y)
      for (int x = 30 + 3 * n - 10; x <= 30 + 3 * n + 10; ++x)
        if (test::At(start, x, y) == 14) {
          x1 = std::min(x1, x);
          x2 = std::max(x2, x);
          bottom = std::max(bottom, y);
        }
    EXPECT_EQ(bottom, 48) << "label " << n;
    EXPECT_LE(std::abs(x1 + x2 - 2 * (30 + 3 * n)), 2) << "label " << n << " at " << x1 << ".." << x2;
  }
  for (int n = 0; n <= 40; n += 10) {
    int right = -1, top = 999, bottom = -1;
    for (int y = 54 + 3 * n - 6; y <= 54 + 3 * n + 6; ++y)
      for (int x = 0; x <= 29; ++x)
        if (test::At(start, x, y) == 14) {
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_EQ(right, 25) << "label " << n;
    EXPECT_LE(std::abs(top + bottom - 2 * (54 + 3 * n)), 1) << "label " << n;
  }

  // Each point has its colour before and after the move. The guides go from x = 210 and y = 175 to
  // x = 120 and y = 115, and stop where they cross. The preview starts at (250, 37) with one
  // screen pixel per sprite pixel, so its far corner goes from (309, 76) to (279, 56).
  struct Case {
    int x, y, atStart, afterMove;
  } cases[] = {
      {210, 56, 10, 0},  {210, 175, 10, 0}, {31, 175, 10, 0},  {120, 56, 0, 10}, {120, 115, 10 * 0, 10},
      {31, 115, 0, 10},  {100, 115, 0, 10}, {121, 115, 0, 0},  {120, 116, 0, 0}, {30, 115, 15, 15},
      {120, 55, 15, 15}, {250, 37, 10, 10}, {309, 37, 10, 0},  {309, 76, 10, 0}, {250, 76, 10, 0},
      {279, 37, 10, 10}, {279, 56, 0, 10},  {250, 56, 10, 10}, {265, 56, 0, 10}, {280, 56, 0, 0},
      {265, 60, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::At(start, c.x, c.y), c.atStart) << "start " << c.x << "," << c.y;
    EXPECT_EQ(test::At(moved, c.x, c.y), c.afterMove) << "moved " << c.x << "," << c.y;
  }

  // Accepted: only the 30 x 20 sprite's border is left in the cleared canvas.
  const GraphicsSurface& s = k.program.screen();
  // The 30 x 20 sprite has cells of 8 and takes up the full 240 x 160, which puts the border on
  // column 243 and row 196.
  for (int y = 35; y <= 197; ++y)
    for (int x = 2; x <= 243; ++x)
      ASSERT_EQ(GetPixel(s, x, y), ((x == 243 && y <= 196) || y == 196) ? 15 : 0) << x << "," << y;
  // The size preview was drawn in this area and must be gone too.
  for (int y = 36; y <= 79; ++y)
    for (int x = 246; x <= 315; ++x) ASSERT_EQ(GetPixel(s, x, y), 0) << x << "," << y;

  const MouseDriver& d = k.machine.mouse;
  EXPECT_TRUE(PointerVisible(d));
  EXPECT_EQ(PointerColumn(d), 159);
  EXPECT_EQ(PointerRow(d), 99);
  // Pointer positions are read 1-based, so a move to (0, 0) must read as (1, 1). A pointer still
  // confined to the picker's rulers would read further in.
  uint16_t x = 0, y = 0;
  MouseDeviceMoveTo(k.machine.mouse, 0, 0);
  MouseRead(k.program, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

}  // namespace
}  // namespace orvex
