#pragma once
#include <cstdint>
#include <string_view>

namespace orvex {

struct Program;

// Hit regions: 0..15 the colour boxes, then the ten command buttons, the
// editing area and the 16 bank boxes.
constexpr uint16_t kRegionExit = 16, kRegionLoad = 17, kRegionSave = 18, kRegionNew = 19, kRegionDraw = 20,
                   kRegionFill = 21, kRegionLine = 22, kRegionCircle = 23, kRegionRect = 24, kRegionFlip = 25,
                   kRegionEditingArea = 26, kRegionFirstBank = 27, kRegionLastBank = 42;

// The whole editor screen, with the pointer hidden while it is drawn.
void DrawWorkspace(Program& p);
void DrawBankStrip(Program& p);
// The 16 colour boxes for palette indices first..first + 15; marks untouched.
void DrawColourStrip(Program& p, uint16_t first);

// Selection frames one pixel outside a box: colour 12 to mark, 0 to unmark.
void MarkBank(Program& p, uint16_t bank);
void UnmarkBank(Program& p, uint16_t bank);
void MarkColumn(Program& p, uint16_t column);
void UnmarkColumn(Program& p, uint16_t column);

// The text in colour 0 at (x + offset, y + offset), then in `colour` at
// (x, y), in the current font and justification; at most 80 characters.
void ShadowText(Program& p, int16_t x, int16_t y, int16_t offset, int16_t colour, std::string_view text);

// Pure tests of a 1-based pointer position (and button state) against a
// region; they read no device and no state. The editor loop runs some forty
// of them at every poll, so they live here where the loop can inline them.
// The bounds are the drawing coordinates of each target, so with 1-based
// positions every hit area sits one pixel left of and above its box.
constexpr bool HitRegion(uint16_t region, uint16_t x, uint16_t y) {
  auto inside = [x, y](int x1, int x2, int y1, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  if (region <= 15) return inside(15 * region + 5, 15 * region + 15, 15, 31);
  if (region <= kRegionFlip) {
    int column = region % 2, row = (region - kRegionExit) / 2;
    int left = column == 0 ? 245 : 282;
    return inside(left, left + 34, 134 + 13 * row, 145 + 13 * row);
  }
  if (region == kRegionEditingArea) return inside(3, 244, 34, 196);
  if (region <= kRegionLastBank) {
    int bank = region - kRegionFirstBank;
    return inside(15 * bank + 5, 15 * bank + 15, 4, 9);
  }
  return false;
}

constexpr bool ClickedIn(uint16_t region, uint16_t x, uint16_t y, uint16_t buttons) {
  return buttons == 1 && HitRegion(region, x, y);
}

constexpr uint16_t kNoRegion = 0xFFFF;

// The region that holds the position, or kNoRegion. The regions never
// overlap, so HitRegion(r, x, y) holds for this r and no other; this finds
// it in a few comparisons instead of up to 43 tests.
constexpr uint16_t RegionUnder(uint16_t x, uint16_t y) {
  // Colour and bank box i span columns 15i + 5 to 15i + 15.
  auto box = [x](uint16_t first) -> uint16_t {
    if (x < 5 || x > 240 || (x - 5) % 15 > 10) return kNoRegion;
    return static_cast<uint16_t>(first + (x - 5) / 15);
  };
  if (y >= 4 && y <= 9) return box(kRegionFirstBank);
  if (y >= 15 && y <= 31) return box(0);
  if (x >= 3 && x <= 244) return y >= 34 && y <= 196 ? kRegionEditingArea : kNoRegion;
  if (y < 134 || y > 197 || (y - 134) % 13 > 11) return kNoRegion;
  auto button = static_cast<uint16_t>(kRegionExit + 2 * ((y - 134) / 13));
  if (x >= 245 && x <= 279) return button;
  if (x >= 282 && x <= 316) return static_cast<uint16_t>(button + 1);
  return kNoRegion;
}

// The one region r for which ClickedIn(r, x, y, buttons) holds, or kNoRegion.
constexpr uint16_t ClickedRegion(uint16_t x, uint16_t y, uint16_t buttons) {
  return buttons == 1 ? RegionUnder(x, y) : kNoRegion;
}

}  // namespace orvex
