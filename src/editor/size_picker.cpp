#include "editor/size_picker.h"

#include <string>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "machine/surface.h"
#include "ui/beep.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// Where the guides stand: the corner on the rulers, and the right and
// bottom edges of the outline in the preview area.
struct GuidesAt {
  int cornerX, cornerY, right, bottom;
};

// The guides for the pointer at (x, y): the corner on the tick at or left of
// and above it, 3 pixels a sprite pixel.
GuidesAt SnapToTick(uint16_t x, uint16_t y) {
  int sx = x - x % 3, sy = y - (y - 1) % 3;
  return {sx, sy, (sx - 31) / 3 + 250, (sy - 56) / 3 + 37};
}

// The corner's two lines start one pixel inside the axes, so erasing them
// (colour 0) never touches the rulers; the outline runs round the sprite's
// preview area.
void DrawGuides(GraphicsSurface& s, const GuidesAt& g, int colour) {
  SetColor(s, colour);
  Line(s, g.cornerX, 56, g.cornerX, g.cornerY);
  Line(s, 31, g.cornerY, g.cornerX, g.cornerY);
  Line(s, 250, 37, g.right, 37);
  Line(s, 250, 37, 250, g.bottom);
  Line(s, 250, g.bottom, g.right, g.bottom);
  Line(s, g.right, 37, g.right, g.bottom);
}

// The two axes with a tick every sprite pixel, longer every fifth.
void DrawRulerTicks(GraphicsSurface& s) {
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
}

// The sizes every ten sprite pixels along the axes.
void NumberRulers(GraphicsSurface& s) {
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetTextJustify(s, CenterText, BottomText);
  SetColor(s, 14);
  for (int n = 0; n <= 60; n += 10) OutTextXY(s, 30 + 3 * n, 48, std::to_string(n));
  SetTextJustify(s, RightText, CenterText);
  for (int n = 0; n <= 40; n += 10) OutTextXY(s, 25, 54 + 3 * n, std::to_string(n));
}

// The rulers on the cleared canvas, the pointer held to them at the largest
// size.
void OpenRulers(Program& p) {
  GraphicsSurface& s = p.screen();
  MouseHide(p);
  ClearCanvas(p);
  DrawRulerTicks(s);
  Pause(p, 200);
  NumberRulers(s);
  MouseConfine(p, 33, 58, 210, 175);
  MouseMoveTo(p, 210, 175);
}

// The guides follow the pointer until a left click; returns where they
// stand then.
GuidesAt FollowPointerUntilClick(Program& p) {
  GraphicsSurface& s = p.screen();
  GuidesAt drawn = SnapToTick(210, 175);
  DrawGuides(s, drawn, 10);
  uint16_t buttons = 0;
  do {
    uint16_t x = 0, y = 0;
    buttons = MouseRead(p, x, y);
    GuidesAt at = SnapToTick(x, y);
    if (at.cornerX != drawn.cornerX || at.cornerY != drawn.cornerY) {
      DrawGuides(s, drawn, 0);
      drawn = at;
      DrawGuides(s, drawn, 10);
    } else if (buttons != 1) {
      p.dev().QuietPoll(p.machine);
    }
  } while (buttons != 1);
  return drawn;
}

// An all-black, unnamed, unchanged sprite of the size picked, laid out on
// the canvas, and the pointer free again from the middle of the screen.
void LayOutNewSprite(Program& p, int16_t width, int16_t height) {
  EditorState& st = p.state;
  ClearCanvas(p);
  st.spriteWidth = width;
  st.spriteHeight = height;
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

}  // namespace

void PickNewSpriteSize(Program& p) {
  OpenRulers(p);
  GuidesAt picked = FollowPointerUntilClick(p);
  LayOutNewSprite(p, static_cast<int16_t>(picked.right - 249), static_cast<int16_t>(picked.bottom - 36));
}

}  // namespace orvex
