#include <gtest/gtest.h>

#include <utility>

#include "support/replay_harness.h"

namespace orvex {
namespace {

using test::At;
using test::ReadShot;
using test::RunReplay;

bool InsideTextOrButton(int x, int y) {
  bool name = y <= 18 && x >= 110 && x <= 210;
  bool version = y >= 36 && y <= 50 && x >= 110 && x <= 210;
  bool button = y >= 164 && y <= 186 && x >= 139 && x <= 181;
  return name || version || button;
}

TEST(TitleScreen, BlackFieldStarsButtonAndTexts) {
  test::ReplayRun run = RunReplay("wait 10\nshot title.png\n");
  ASSERT_EQ(run.status, 124);
  ScreenImage s = ReadShot(run.dir / "title.png");
  int stars = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) stars += !InsideTextOrButton(x, y) && At(s, x, y) != 0;
  EXPECT_LE(stars, 60);
  EXPECT_GT(stars, 30);  // a few stars may fall on black or under the texts

  // The GO button: fill 64 with its outline 47 at the extremes.
  EXPECT_EQ(At(s, 150, 180), 64);
  EXPECT_EQ(At(s, 140, 175), 47);
  EXPECT_EQ(At(s, 180, 175), 47);
  EXPECT_EQ(At(s, 160, 165), 47);
  EXPECT_EQ(At(s, 160, 185), 47);

  auto count = [&](int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += At(s, x, y) == colour;
    return n;
  };
  EXPECT_GT(count(41, 110, 0, 210, 18), 40) << "ORVEX in colour 41";
  EXPECT_GT(count(11, 110, 36, 210, 50), 20) << "Version 2.1 in colour 11";
  EXPECT_GT(count(15, 150, 166, 170, 180), 8) << "GO in colour 15";
}

TEST(TitleScreen, GoButtonOutlineIsClosed) {
  test::ReplayRun run = RunReplay("wait 10\nshot title.png\n");
  ScreenImage s = ReadShot(run.dir / "title.png");
  // No pixel of the pink fill touches the star field: each neighbour is
  // fill, outline or the white of "GO".
  int fill = 0, topOutline = 0, bottomOutline = 0;
  for (int y = 164; y <= 186; ++y)
    for (int x = 139; x <= 181; ++x) {
      topOutline += y == 165 && At(s, x, y) == 47;
      bottomOutline += y == 185 && At(s, x, y) == 47;
      if (At(s, x, y) != 64) continue;
      ++fill;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        uint8_t n = At(s, x + dx, y + dy);
        EXPECT_TRUE(n == 64 || n == 47 || n == 15) << "fill at " << x << "," << y << " meets " << int{n};
      }
    }
  EXPECT_GT(fill, 400);
  EXPECT_GT(topOutline, 5) << "a flat top, not a single pixel";
  EXPECT_EQ(topOutline, bottomOutline);
}

// The title screen has ended once the workspace's grey background shows.
bool TitleEnded(const ScreenImage& s) {
  return At(s, 0, 0) == 22 && At(s, 319, 0) == 22 && At(s, 0, 199) == 22 && At(s, 319, 199) == 22;
}

TEST(TitleScreen, OnlyALeftButtonAloneEndsIt) {
  struct Case {
    const char* name;
    const char* script;
    bool ends;
  } cases[] = {
      {"left click", "wait 30\nclick 160 175\n", true},
      {"left held from the start", "press left\n", true},
      {"click anywhere: confined to GO", "wait 30\nclick 1 1\n", true},
      {"right click, then left", "wait 30\npress right\nwait 50\nrelease right\nwait 50\nclick 160 175\n", true},
      {"right only", "wait 30\npress right\nwait 100\nrelease right\n", false},
      {"middle only", "wait 30\npress middle\nwait 100\n", false},
      {"right held, then left", "wait 30\npress right\nwait 10\npress left\nwait 100\n", false},
      {"right released, left still down", "wait 30\npress right\nwait 10\npress left\nwait 100\nrelease right\n", true},
      {"press and release in one instant", "wait 30\npress left\nrelease left\nwait 100\n", false},
  };
  for (const Case& c : cases) {
    test::ReplayRun run = RunReplay(std::string(c.script) + "wait 300\nshot after.png\n");
    EXPECT_EQ(run.status, 124) << c.name;
    EXPECT_EQ(TitleEnded(ReadShot(run.dir / "after.png")), c.ends) << c.name;
  }
}

TEST(TitleScreen, GoThenExitEndsTheRunWithExitZero) {
  // EXIT with no sprite ends the program at the poll that sees the click.
  test::ReplayRun run = RunReplay("wait 500\nclick 160 175\nwait 300\nclick 262 140\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.log, "851 exit 0\n");
  EXPECT_EQ(run.out, "");
}

TEST(TitleScreen, PointerStartsOnGoAndCannotLeaveItsRectangle) {
  struct Case {
    int moveX, moveY, hotX, hotY;  // hot spot pixel afterwards, 0-based
  } cases[] = {{0, 0, 159, 181}, {1, 1, 139, 164}, {320, 200, 179, 184}, {150, 170, 149, 169}, {100, 175, 139, 174}};
  for (const Case& c : cases) {
    std::string script = "wait 20\n";
    if (c.moveX != 0) script += "move " + std::to_string(c.moveX) + " " + std::to_string(c.moveY) + "\nwait 5\n";
    script += "shot s.png\nview v.png\nwait 5\n";
    test::ReplayRun run = RunReplay(script);
    ScreenImage s = ReadShot(run.dir / "s.png"), v = ReadShot(run.dir / "v.png");
    // The arrow: black where the screen mask clears, the low bits toggled
    // where the cursor mask is set; its first toggled pixel is one right and
    // one down of the hot spot.
    EXPECT_EQ(At(v, c.hotX, c.hotY), 0) << c.moveX << "," << c.moveY;
    EXPECT_EQ(At(v, c.hotX + 1, c.hotY + 1), (0 & 0) ^ 0x0F) << c.moveX << "," << c.moveY;
    EXPECT_NE(At(s, c.hotX + 1, c.hotY + 1), 0x0F);
    int differing = 0;
    for (std::size_t i = 0; i < s.size(); ++i) differing += s[i] != v[i];
    EXPECT_GT(differing, 20);
  }
}

}  // namespace
}  // namespace orvex
