/*
 * Draws on fresh surfaces and compares the resulting pixels with counts, positions or a second
 * drawing worked out apart. Image blocks are captured, inspected byte by byte and pasted
 * elsewhere; the primitives are then pushed past the screen's edges, into viewports and down to
 * zero radii. The usual order is a surface in graphics mode, then colour and fill style, then the
 * primitive, then reads through GetPixel, Count or the pixel array itself. The last test leaves
 * graphics mode off and expects the drawing call to throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/stop.h"
#include "machine/surface.h"

namespace orvex {
namespace {

// Graphics mode is switched on by setting the field; without it a drawing call such as Bar throws
// ProgramStop.
GraphicsSurface Ready() {
  GraphicsSurface s;
  s.graphicsMode = true;
  return s;
}

// Looks at the whole screen, so a count also catches pixels written in the wrong place.
int Count(const GraphicsSurface& s, int colour) {
  int n = 0;
  for (uint8_t p : s.pixels) n += p == colour;
  return n;
}

TEST(ImageBlock, SizeIsEightByteRowsPlusSix) {
  struct Case {
    int w, h;
    std::size_t size;
  } cases[] = {{1, 1, 14}, {8, 1, 14}, {9, 1, 22}, {60, 40, 2566}, {318, 31, 9926}, {320, 200, 64006}};
  // Widths round up to groups of eight at a byte a pixel: 9 x 1 takes 2 groups, 16 + 6 = 22 bytes,
  // and 60 x 40 takes 8 groups, 64 * 40 + 6 = 2566.
  for (const Case& c : cases) {
    // Both corners belong to the image, hence the - 1 in the far corner.
    EXPECT_EQ(ImageSize(10, 20, 10 + c.w - 1, 20 + c.h - 1), c.size) << c.w << " x " << c.h;
  }
}

TEST(ImageBlock, HeaderIsFullCountsThenRowsThenZeroFiller) {
  GraphicsSurface s = Ready();
  // Colours run from 1 to 30, so no image pixel can be mistaken for the zero background or the
  // zero filler.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) PutPixel(s, 100 + x, 50 + y, y * 10 + x + 1);
  // The 0xEE bytes make the filler check mean something: a zero found later must have been written
  // by GetImage.
  std::vector<uint8_t> block(ImageSize(100, 50, 109, 52), 0xEE);
  GetImage(s, 100, 50, 109, 52, block);
  ASSERT_EQ(block.size(), 8u * 2 * 3 + 6);
  EXPECT_EQ(block[0], 10);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 3);
  EXPECT_EQ(block[3], 0);
  // Rows are packed without gaps: pixel (x, y) is at 4 + 10 * y + x, although the size allows 16
  // bytes a row. The spare 20 of the 54 bytes therefore gather at the end, from 34 on.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(block[4 + static_cast<std::size_t>(i)], i + 1);
  for (std::size_t i = 34; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << i;

  GraphicsSurface t = Ready();
  // Pasting at another corner shows that the block carries the size and colours, while the
  // position comes from the caller.
  PutImage(t, 5, 7, block);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(GetPixel(t, 5 + x, 7 + y), y * 10 + x + 1);
  EXPECT_EQ(Count(t, 0), 320 * 200 - 30);
}

TEST(ImageBlock, PasteReadsNoFurtherThanTheBlock) {
  GraphicsSurface s = Ready();
  std::vector<uint8_t> block = {0xFF, 0xFF, 0xFF, 0xFF, 7, 7, 7};  // claims 65535 x 65535
  // Four header bytes leave three bytes of pixels, and just those three may land whatever the
  // counts claim.
  PutImage(s, 0, 0, block);
  EXPECT_EQ(Count(s, 7), 3);
  // Two bytes do not even fill the header; nothing is drawn, and the three earlier pixels stay.
  PutImage(s, 0, 0, std::vector<uint8_t>{1, 0});
  EXPECT_EQ(Count(s, 7), 3);
}

// Every primitive, at and past each edge and far away: only on-screen
// pixels change, and nothing crashes.
TEST(Clipping, NothingIsWrittenOutsideTheScreen) {
  struct Case {
    const char* name;
    void (*draw)(GraphicsSurface&);
    int expected;  // pixels of colour 9 afterwards
  } cases[] = {
      {"bar over everything", [](GraphicsSurface& s) { Bar(s, -1000, -1000, 1000, 1000); }, 64000},
      {"bar at the right edge", [](GraphicsSurface& s) { Bar(s, 319, 0, 400, 0); }, 1},
      {"bar past the bottom", [](GraphicsSurface& s) { Bar(s, 0, 200, 319, 300); }, 0},
      {"bar with extreme corners", [](GraphicsSurface& s) { Bar(s, INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, 64000},
      {"line across", [](GraphicsSurface& s) { Line(s, -50, 10, 400, 10); }, 320},
      {"line far away", [](GraphicsSurface& s) { Line(s, INT_MIN, INT_MIN, INT_MAX, INT_MIN); }, 0},
      {"diagonal from far outside", [](GraphicsSurface& s) { Line(s, -100000, -100000, 100000, 100000); }, 200},
      {"pixels on each side",
       [](GraphicsSurface& s) {
         // Sixteen points are tried, and the four at the screen's corners, x 0 or 319 with y 0 or
         // 199, are the ones that count.
         for (int x : {-1, 0, 319, 320})
           for (int y : {-1, 0, 199, 200}) PutPixel(s, x, y, 9);
       },
       4},
      {"huge ellipse", [](GraphicsSurface& s) { FillEllipse(s, 160, 100, 30000, 30000); }, 64000},
      {"ellipse off the corner", [](GraphicsSurface& s) { FillEllipse(s, -5, -5, 10, 10); }, 0},
      {"framed box around the screen", [](GraphicsSurface& s) { Bar3D(s, -1, -1, 320, 200, 0, TopOn); }, 64000},
  };
  for (const Case& c : cases) {
    GraphicsSurface s = Ready();
    // Outline and fill share colour 9, so one count covers both parts of a shape.
    SetColor(s, 9);
    SetFillStyle(s, SolidFill, 9);
    c.draw(s);
    // The number of pixels here depends on the curve, so the table's 0 is not compared. With
    // centre -5 and radius 10 the shape reaches 5 at most, which leaves (10, 10) untouched.
    if (std::string(c.name) == "ellipse off the corner") {
      EXPECT_GT(Count(s, 9), 0) << c.name;
      EXPECT_EQ(GetPixel(s, 10, 10), 0) << c.name;
    } else {
      EXPECT_EQ(Count(s, 9), c.expected) << c.name;
    }
  }
}

// Lines in a viewport, with and without clipping, against the pixels of
// their points plotted one by one: level, upright and sloped, from inside,
// across the viewport's edges and from far outside the screen.
TEST(Clipping, LinesInAViewportKeepTheirPointsThatMayShow) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{5, 5, 40, 5},     {40, 5, 5, 5},       {-20, 10, 200, 10},      {10, -30, 10, 300},
               {0, 0, 0, 0},      {-5, -5, -5, -5},    {90, 60, 95, 60},        {3, 70, 3, -70},
               {-9, -9, 120, 77}, {100, 2, -50, 40},   {-100000, 7, 100000, 7}, {12, 100000, 12, -100000},
               {0, 59, 319, 59},  {200, 100, 400, 100}};
  for (bool clip : {true, false}) {
    for (const Case& c : cases) {
      GraphicsSurface drawn = Ready(), plotted = Ready();
      // The viewport is 100 by 60 pixels, and the coordinates in the table count from its corner
      // at (30, 40).
      for (GraphicsSurface* s : {&drawn, &plotted}) SetViewPort(*s, 30, 40, 129, 99, clip);
      SetColor(drawn, 9);
      Line(drawn, c.x1, c.y1, c.x2, c.y2);
      // The same points, each as a pixel of its own.
      long dx = long{c.x2} - c.x1, dy = long{c.y2} - c.y1;
      // The longer axis sets the number of steps, so consecutive points are at most one pixel
      // apart on either axis.
      long steps = std::max(std::labs(dx), std::labs(dy));
      for (long k = 0; k <= steps; ++k) {
        // Rounds k * |d| / steps to the nearest whole, halves away from the start. From (100, 2)
        // to (-50, 40) there are 150 steps; at k = 2 the y part is (2 * 2 * 38 + 150) / 300 = 1,
        // giving y = 3.
        auto along = [&](long from, long d) {
          // A line whose ends coincide has zero steps and would otherwise divide by zero.
          if (steps == 0) return from;
          __extension__ __int128 t = (2 * static_cast<__int128>(k) * std::labs(d) + steps) / (2 * steps);
          return from + (d < 0 ? -1 : 1) * static_cast<long>(t);
        };
        long x = along(c.x1, dx), y = along(c.y1, dy);
        // The corner adds just 30 and 40, so points this far out miss the screen even when
        // unclipped.
        if (x < -400 || x > 400 || y < -400 || y > 400) continue;  // cannot show
        PutPixel(plotted, static_cast<int>(x), static_cast<int>(y), 9);
      }
      EXPECT_TRUE(drawn.pixels == plotted.pixels)
          << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << (clip ? " clipped" : " unclipped");
    }
  }
}

TEST(Clipping, ReadsOutsideTheScreenGiveZero) {
  GraphicsSurface s = Ready();
  // With no zero left on the screen, a zero read can come only from the bounds check.
  s.pixels.fill(5);
  EXPECT_EQ(GetPixel(s, -1, 0), 0);
  EXPECT_EQ(GetPixel(s, 320, 0), 0);
  EXPECT_EQ(GetPixel(s, 0, 200), 0);
  EXPECT_EQ(GetPixel(s, 319, 199), 5);
}

TEST(Primitives, BarsAndFramedBoxesIncludeBothCorners) {
  GraphicsSurface s = Ready();
  SetColor(s, 47);
  SetFillStyle(s, SolidFill, 3);
  Bar3D(s, 10, 20, 14, 23, 0, TopOn);
  for (int y = 20; y <= 23; ++y) {
    for (int x = 10; x <= 14; ++x) {
      bool edge = x == 10 || x == 14 || y == 20 || y == 23;
      EXPECT_EQ(GetPixel(s, x, y), edge ? 47 : 3) << x << "," << y;
    }
  }
  // The box is 5 by 4 pixels, 14 of frame and 6 of fill; a larger sum would mean colour outside
  // it.
  EXPECT_EQ(Count(s, 47) + Count(s, 3), 20);
  Bar(s, 30, 30, 28, 28);  // corners in either order
  // The 6 inner pixels of the box remain, and the reversed bar adds 3 by 3.
  EXPECT_EQ(Count(s, 3), 6 + 9);
}

TEST(Primitives, FilledEllipseHasItsOutlineOnTheExtremes) {
  GraphicsSurface s = Ready();
  SetColor(s, 47);
  SetFillStyle(s, SolidFill, 64);
  FillEllipse(s, 160, 175, 20, 10);
  EXPECT_EQ(GetPixel(s, 160, 175), 64);
  EXPECT_EQ(GetPixel(s, 140, 175), 47);
  EXPECT_EQ(GetPixel(s, 180, 175), 47);
  EXPECT_EQ(GetPixel(s, 160, 165), 47);
  EXPECT_EQ(GetPixel(s, 160, 185), 47);
  EXPECT_EQ(GetPixel(s, 139, 175), 0);
  EXPECT_EQ(GetPixel(s, 160, 164), 0);
  // Closed: walking out from the centre in any row meets the outline.
  for (int y = 166; y <= 184; ++y) {
    // Starts on the centre column, which is fill in these rows. Rows 165 and 185 are left out
    // because there the centre pixel is itself outline.
    int x = 160;
    while (GetPixel(s, x, y) == 64) ++x;
    EXPECT_EQ(GetPixel(s, x, y), 47) << "row " << y;
  }
}

TEST(Primitives, FilledEllipseIsClosedByItsOutlineAtEveryRadius) {
  struct Radii {
    int rx, ry;
  } cases[] = {{20, 10}, {10, 20}, {0, 0},  {1, 1},  {2, 1},  {1, 2},  {3, 3},    {7, 7},   {12, 5},
               {0, 6},   {6, 0},   {40, 1}, {1, 40}, {60, 3}, {3, 60}, {150, 90}, {25, 24}, {-20, -10}};
  const int cx = 160, cy = 100, fill = 64, edge = 47;
  for (const Radii& r : cases) {
    GraphicsSurface s = Ready();
    SetColor(s, edge);
    SetFillStyle(s, SolidFill, fill);
    FillEllipse(s, cx, cy, r.rx, r.ry);
    // Negative radii must draw the same shape as their absolute values.
    const int a = std::abs(r.rx), b = std::abs(r.ry);
    std::string what = std::to_string(r.rx) + " x " + std::to_string(r.ry);
    // No bounds check is needed for neighbours, since a read off the screen gives 0, which is
    // neither colour.
    auto in = [&](int x, int y) {
      uint8_t p = GetPixel(s, x, y);
      return p == fill || p == edge;
    };
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = 0; y < kScreenHeight; ++y) {
      int runs = 0;
      for (int x = 0; x < kScreenWidth; ++x) {
        if (!in(x, y)) continue;
        // Counts the left ends of stretches of shape; a second one in a row would mean a gap.
        runs += x == 0 || !in(x - 1, y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        // Four neighbours decide, not the diagonals, so an outline pixel that meets the outside
        // only at a corner counts as a fault.
        bool touchesOutside = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
        // Fill never meets the outside; the outline is the one ring of pixels that does.
        ASSERT_EQ(GetPixel(s, x, y) == edge, touchesOutside) << what << " at " << x << "," << y;
        // Mirrors the pixel about the centre: x 140 pairs with 2 * 160 - 140 = 180.
        ASSERT_TRUE(in(2 * cx - x, y) && in(x, 2 * cy - y)) << what << " not symmetric at " << x << "," << y;
      }
      ASSERT_LE(runs, 1) << what << " row " << y;
    }
    // The extremes are exact even for a zero radius: 0 x 6 is a single column at x 160 from y 94
    // to 106.
    EXPECT_EQ(left, cx - a) << what;
    EXPECT_EQ(right, cx + a) << what;
    EXPECT_EQ(top, cy - b) << what;
    EXPECT_EQ(bottom, cy + b) << what;
  }
}

TEST(Startup, DrawingWithoutGraphicsModeStopsWithTheGraphicsError) {
  GraphicsSurface s;
  try {
    Bar(s, 0, 0, 1, 1);
    // Reached only if Bar returns normally.
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.code, 1);
    EXPECT_EQ(stop.console, "BGI Error: Graphics not initialized (use InitGraph)\n");
  }
}

}  // namespace
}  // namespace orvex
