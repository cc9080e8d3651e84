/*
 * Checks how a sprite is laid out on the editor's canvas by reading pixels back from the screen.
 * Cells start at (2, 35) and share an area of 240 x 160 pixels, the border lies one black line
 * beyond them, and each cell has one preview pixel counted from (250, 37). Expected positions are
 * worked out from these numbers.
 */
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/startup.h"
#include "support/program_fixture.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

struct Canvas : test::ProgramOnReplay {
  Canvas() { test::StartWorkspace(program); }
  uint8_t At(int x, int y) { return GetPixel(program.screen(), x, y); }
  // The size must be in the state before ComputeCellSize, which derives cellSize from it. Clearing
  // comes first so that nothing of an earlier layout remains.
  void Lay(int16_t w, int16_t h) {
    ClearCanvas(program);
    program.state.spriteWidth = w;
    program.state.spriteHeight = h;
    ComputeCellSize(program);
    DrawGridBorder(program);
  }
};

TEST(ComputeCellSize, LargestZoomThatFitsForEverySize) {
  test::ProgramOnReplay r;
  EditorState& st = r.program.state;
  for (int16_t w = 1; w <= 60; ++w)
    for (int16_t h = 1; h <= 40; ++h) {
      st.spriteWidth = w;
      st.spriteHeight = h;
      ComputeCellSize(r.program);
      // Whole division rounds down and the tighter side wins: 32 x 32 gives min(7, 5) = 5.
      ASSERT_EQ(st.cellSize, std::min(240 / w, 160 / h)) << w << " x " << h;
    }
}

// The border stands at x = 3 + w * cell and y = 36 + h * cell: 20 x 10 at zoom 12 gives 243 and
// 156.
TEST(GridBorder, SitsOneBlackLineRightOfAndBelowTheCells) {
  struct Case {
    int16_t w, h, cell;
    int borderX, borderY;
  } cases[] = {
      {60, 40, 4, 243, 196}, {30, 20, 8, 243, 196},  {20, 10, 12, 243, 156},
      {32, 32, 5, 163, 196}, {16, 16, 10, 163, 196}, {60, 1, 4, 243, 40},
      {1, 40, 4, 7, 196},    {1, 2, 80, 83, 196},    {1, 1, 160, 163, 196},
  };
  for (const Case& c : cases) {
    Canvas k;
    PlotCell(k.program, 0, 0, 9);  // leftovers of an earlier sprite
    k.Lay(c.w, c.h);
    EXPECT_EQ(k.program.state.cellSize, c.cell) << c.w << " x " << c.h;
    int white = 0;
    for (int y = 35; y <= 197; ++y)
      for (int x = 2; x <= 243; ++x) {
        bool border = (x == c.borderX && y <= c.borderY) || (y == c.borderY && x <= c.borderX);
        EXPECT_EQ(k.At(x, y), border ? 15 : 0) << c.w << " x " << c.h << " at " << x << "," << y;
        white += k.At(x, y) == 15;
        if (HasFailure()) return;
      }
    // The two arms share their corner, hence the - 1: for 60 x 40, 162 + 242 - 1 = 403.
    EXPECT_EQ(white, (c.borderY - 35 + 1) + (c.borderX - 2 + 1) - 1);
    for (int y = 36; y <= 79; ++y)
      for (int x = 246; x <= 315; ++x) ASSERT_EQ(k.At(x, y), 0) << "preview " << x << "," << y;
  }
}

TEST(PlotCell, PaintsTheWholeCellAndItsPreviewPixel) {
  struct Case {
    int16_t w, h, i, j;
    int x1, y1, x2, y2;  // the cell on the screen
  } cases[] = {
      {1, 1, 0, 0, 2, 35, 161, 194},
      {60, 40, 59, 39, 238, 191, 241, 194},
      {60, 40, 0, 0, 2, 35, 5, 38},
      {30, 20, 3, 2, 26, 51, 33, 58},
  };
  for (const Case& c : cases) {
    Canvas k;
    k.Lay(c.w, c.h);
    for (int repeat = 0; repeat < 2; ++repeat) {  // the same colour again repaints all the same
      PlotCell(k.program, c.i, c.j, 200);
      for (int y = c.y1 - 1; y <= c.y2 + 1; ++y)
        for (int x = c.x1 - 1; x <= c.x2 + 1; ++x) {
          bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
          // Pixels around the cell are checked only inside the grid area, where neighbours must
          // stay black.
          bool grid = x >= 2 && y >= 35 && x <= 241 && y <= 194;
          if (inside || grid) {
            ASSERT_EQ(k.At(x, y), inside ? 200 : 0) << x << "," << y;
          }
        }
      EXPECT_EQ(k.At(250 + c.i, 37 + c.j), 200);
      EXPECT_EQ(k.program.screen().fillColour, 200);
    }
    int painted = 0;
    for (int y = 36; y <= 79; ++y)
      for (int x = 246; x <= 315; ++x) painted += k.At(x, y) != 0;
    // Still one pixel after painting twice.
    EXPECT_EQ(painted, 1);
  }
}

}  // namespace
}  // namespace orvex
