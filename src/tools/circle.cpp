#include "tools/circle.h"

#include <cmath>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "tools/anchor.h"
#include "tools/current_tool.h"
#include "ui/beep.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// A vertical distance counts this many times a horizontal one.
constexpr double kAspect = 1.37;

int16_t Round(double v) { return static_cast<int16_t>(std::lround(v)); }

bool InSprite(const Program& p, int i, int j) {
  return i >= 0 && j >= 0 && i < p.state.spriteWidth && j < p.state.spriteHeight;
}

// sqrt|a - (a / b) * t * t|, the product finished before the difference
// so that no fused multiply-add changes a rounding.
double Root(double a, double b, double t) {
  const double product = (a / b) * t * t;
  return std::sqrt(std::fabs(a - product));
}

}  // namespace

// The point of the first quarter in all four, each only where it falls on
// the sprite; a column off the sprite skips both of its rows.
void PlotSymmetric(Program& p, int16_t dx, int16_t dy, int16_t cx, int16_t cy, uint16_t colour) {
  for (int col : {cx + dx, cx - dx}) {
    if (col < 0 || col >= p.state.spriteWidth) continue;
    for (int row : {cy + dy, cy - dy})
      if (InSprite(p, col, row)) PlotCell(p, static_cast<int16_t>(col), static_cast<int16_t>(row), colour);
  }
}

void DrawEllipse(Program& p, int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint16_t colour) {
  // Zero radii would divide by zero below.
  if (rx < 1 || ry < 1) return;
  MouseHide(p);
  const double A2 = static_cast<double>(rx) * rx;
  const double B2 = static_cast<double>(ry) * ry;
  double x = 0, y = 0;
  // Region 1: the flat part near the top, column by column. The absolute
  // value in Root keeps a root where rounding puts the difference just
  // below zero (the top point of rx 17, ry 13).
  do {
    y = Root(B2, A2, x);
    PlotSymmetric(p, Round(x), Round(y), cx, cy, colour);
    x = x + 1;
  } while (!(x > rx || B2 * x <= A2 * y));
  // Region 2: the steep part, row by row down to the middle; a jump of
  // more than one column is filled on the row before.
  double xPrev = Root(A2, B2, y);
  while (y >= 0) {
    const double xCur = Root(A2, B2, y);
    if (std::fabs(xCur - xPrev) > 1) {
      for (int k = Round(xPrev) + 1; k <= Round(xCur) - 1; ++k)
        PlotSymmetric(p, static_cast<int16_t>(k), static_cast<int16_t>(Round(y) + 1), cx, cy, colour);
    }
    xPrev = xCur;
    PlotSymmetric(p, Round(xCur), Round(y), cx, cy, colour);
    y = y - 1;
  }
  MouseShow(p);
}

void DrawCircle(Program& p, int16_t centreX, int16_t centreY, int16_t edgeX, int16_t edgeY, uint16_t colour) {
  if (centreX == edgeX && centreY == edgeY) return;
  const double dx = edgeX - centreX;
  const double dy = (edgeY - centreY) * kAspect;
  const double dx2 = dx * dx, dy2 = dy * dy;
  const double r = std::sqrt(dx2 + dy2);
  DrawEllipse(p, centreX, centreY, Round(r), Round(r / kAspect), colour);
}

void CircleCentreClick(Program& p, int16_t i, int16_t j) {
  p.state.centreColour = SpritePixel(p, i, j);
  AnchorClick(p, i, j);
}

void CircleEdgeClick(Program& p, int16_t i, int16_t j) {
  EditorState& st = p.state;
  MouseHide(p);
  PlotCell(p, st.anchorX, st.anchorY, st.centreColour);
  DrawCircle(p, st.anchorX, st.anchorY, i, j, DrawColour(st));
  st.modified = true;
  MouseShow(p);
  SelectTool(p, kToolDraw);
  Pause(p, 200);
}

}  // namespace orvex
