/*
 * Paints the editor screen: DrawWorkspace lays down background, title, panels and buttons, then
 * has the two strip painters fill the top panels, while marking a box redraws only the frame
 * around it. Boxes repeat every 15 columns and buttons every 13 rows, the steps HitRegion also
 * uses, so a change of layout has to be made in both places.
 */
#include "ui/workspace.h"

#include "canvas/program.h"
#include "machine/surface.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// Row by row, left then right, in the order of kRegionExit to kRegionFlip: row k = 2 shows entries
// 4 and 5, DRAW and FILL, regions 20 and 21.
constexpr std::string_view kLabels[10] = {"EXIT", "LOAD", "SAVE",   "NEW",  "DRAW",
                                          "FILL", "LINE", "CIRCLE", "RECT", "FLIP"};

// Four one-pixel lines around box `index` of a strip whose frame runs from
// row `top` to row `bottom`.
void Frame(GraphicsSurface& s, uint16_t index, int top, int bottom, int colour) {
  // Box 2 spans columns 35 to 45, so its frame stands at 34 and 46; the next frame starts at 49,
  // clear of it.
  int left = 15 * index + 4, right = 15 * index + 16;
  SetColor(s, colour);
  Line(s, left, top, right, top);
  Line(s, left, bottom, right, bottom);
  Line(s, left, top, left, bottom);
  Line(s, right, top, right, bottom);
}

}  // namespace

void DrawWorkspace(Program& p) {
  GraphicsSurface& s = p.screen();
  MouseHide(p);
  SetFillStyle(s, SolidFill, 22);
  Bar(s, 0, 0, 319, 199);

  SetTextStyle(s, TriplexFont, HorizDir, 1);
  SetTextJustify(s, LeftText, TopText);
  ShadowText(p, 252, 0, 2, 12, "ORVEX");

  SetFillStyle(s, SolidFill, 0);
  SetColor(s, 47);
  Bar3D(s, 2, 2, 243, 11, 0, TopOn);
  Bar3D(s, 2, 13, 243, 33, 0, TopOn);
  Bar(s, 2, 35, 243, 197);
  Bar3D(s, 245, 35, 316, 80, 0, TopOn);
  Bar3D(s, 245, 82, 316, 132, 0, TopOn);
  for (int k = 0; k < 5; ++k) {
    Bar3D(s, 245, 134 + 13 * k, 279, 145 + 13 * k, 0, TopOn);
    Bar3D(s, 282, 134 + 13 * k, 316, 145 + 13 * k, 0, TopOn);
  }

  SetTextStyle(s, SmallFont, HorizDir, 2);
  SetTextJustify(s, CenterText, CenterText);
  SetColor(s, 12);
  for (int k = 0; k < 5; ++k) {
    OutTextXY(s, 261, 139 + 13 * k, kLabels[2 * k]);
    OutTextXY(s, 298, 139 + 13 * k, kLabels[2 * k + 1]);
  }

  DrawBankStrip(p);
  DrawColourStrip(p, 0);
  MouseShow(p);
}

// Box i shows colour 16 * i, so box 2 shows 32. The caller hides the pointer.
void DrawBankStrip(Program& p) {
  GraphicsSurface& s = p.screen();
  SetColor(s, 15);
  for (int i = 0; i < 16; ++i) {
    SetFillStyle(s, SolidFill, 16 * i);
    Bar3D(s, 15 * i + 5, 4, 15 * i + 15, 9, 0, TopOn);
  }
}

void DrawColourStrip(Program& p, uint16_t first) {
  GraphicsSurface& s = p.screen();
  SetColor(s, 15);
  for (int i = 0; i < 16; ++i) {
    SetFillStyle(s, SolidFill, first + i);
    Bar3D(s, 15 * i + 5, 15, 15 * i + 15, 31, 0, TopOn);
  }
}

void MarkBank(Program& p, uint16_t bank) { Frame(p.screen(), bank, 3, 10, 12); }
// Colour 0 is also the fill of the panel behind, so this erases the frame.
void UnmarkBank(Program& p, uint16_t bank) { Frame(p.screen(), bank, 3, 10, 0); }
void MarkColumn(Program& p, uint16_t column) { Frame(p.screen(), column, 14, 32, 12); }
void UnmarkColumn(Program& p, uint16_t column) { Frame(p.screen(), column, 14, 32, 0); }

void ShadowText(Program& p, int16_t x, int16_t y, int16_t offset, int16_t colour, std::string_view text) {
  GraphicsSurface& s = p.screen();
  std::string_view shown = text.substr(0, 80);
  SetColor(s, 0);
  OutTextXY(s, x + offset, y + offset, shown);
  // Drawn second, so the text covers its shadow where they overlap.
  SetColor(s, colour);
  OutTextXY(s, x, y, shown);
}

}  // namespace orvex
