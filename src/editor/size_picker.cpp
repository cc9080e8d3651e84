#include "editor/size_picker.h"

#include <string>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "machine/surface.h"
#include "ui/beep.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// The corner's two lines start one pixel inside the axes, so erasing them
// never touches the rulers; the outline runs round the sprite's preview area.
void Guides(GraphicsSurface& s, int cornerX, int cornerY, int right, int bottom) {
  Line(s, cornerX, 56, cornerX, cornerY);
  Line(s, 31, cornerY, cornerX, cornerY);
  Line(s, 250, 37, right, 37);
  Line(s, 250, 37, 250, bottom);
  Line(s, 250, bottom, right, bottom);
  Line(s, right, 37, right, bottom);
}

void DrawRulers(Program& p) {
  GraphicsSurface& s = p.screen();
  SetColor(s, 15);
  Line(s, 30, 55, 210, 55);
  Line(s, 30, 55, 30, 175);
  for (int x = 30; x <= 210; ++x) {
    if (x % 15 == 0)
      Line(s, x, 50, x, 54);
    else if (x % 3 == 0)
      Line(s, x, 52, x, 54);
  }
  for (int y = 55; y <= 175; ++y) {
    if ((y - 55) % 15 == 0)
      Line(s, 26, y, 30, y);
    else if ((y - 55) % 3 == 0)
      Line(s, 28, y, 30, y);
  }
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetTextJustify(s, CenterText, BottomText);
  SetColor(s, 14);
  Pause(p, 200);
  for (int n = 0; n <= 60; n += 10) OutTextXY(s, 30 + 3 * n, 48, std::to_string(n));
  SetTextJustify(s, RightText, CenterText);
  for (int n = 0; n <= 40; n += 10) OutTextXY(s, 25, 54 + 3 * n, std::to_string(n));
}

}  // namespace

void PickNewSpriteSize(Program& p) {
  GraphicsSurface& s = p.screen();
  EditorState& st = p.state;
  MouseHide(p);
  ClearCanvas(p);
  DrawRulers(p);
  MouseConfine(p, 33, 58, 210, 175);
  MouseMoveTo(p, 210, 175);

  int drawnX = 210, drawnY = 175, drawnRight = 309, drawnBottom = 76;
  SetColor(s, 10);
  Guides(s, drawnX, drawnY, drawnRight, drawnBottom);

  uint16_t buttons = 0;
  do {
    uint16_t x = 0, y = 0;
    buttons = MouseRead(p, x, y);
    // Snap to the tick at or left of / above the pointer: 3 pixels a sprite pixel.
    int sx = x - x % 3, sy = y - (y - 1) % 3;
    int right = (sx - 31) / 3 + 250, bottom = (sy - 56) / 3 + 37;
    if (sx != drawnX || sy != drawnY) {
      SetColor(s, 0);
      Guides(s, drawnX, drawnY, drawnRight, drawnBottom);
      drawnX = sx;
      drawnY = sy;
      drawnRight = right;
      drawnBottom = bottom;
      SetColor(s, 10);
      Guides(s, drawnX, drawnY, drawnRight, drawnBottom);
    } else if (buttons != 1) {
      p.dev().QuietPoll(p.machine);
    }
  } while (buttons != 1);

  ClearCanvas(p);
  st.spriteWidth = static_cast<int16_t>(drawnRight - 249);
  st.spriteHeight = static_cast<int16_t>(drawnBottom - 36);
  ComputeCellSize(p);
  DrawGridBorder(p);
  Pause(p, 200);
  MouseConfine(p, 1, 1, 320, 200);
  MouseMoveTo(p, 160, 100);
  MouseShow(p);
  st.spriteExists = true;
  st.modified = false;
  st.fileNamed = false;
}

}  // namespace orvex
