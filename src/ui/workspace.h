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

constexpr uint16_t kNoRegion = 0xFFFF;

// The region that holds a 1-based pointer position, or kNoRegion; it reads
// no device and no state. The bounds are the drawing coordinates of each
// target, so with 1-based positions every hit area sits one pixel left of
// and above its box. The regions never overlap, so a few comparisons find
// the one that holds.
constexpr uint16_t HitRegion(uint16_t x, uint16_t y) {
  // Colour and bank box i span columns 15i + 5 to 15i + 15.
  auto box = [x](uint16_t first) -> uint16_t {
    if (x < 5 || x > 240 || (x - 5) % 15 > 10) return kNoRegion;
    return static_cast<uint16_t>(first + (x - 5) / 15);
  };
  // The editing area first: it is where a drag spends its polls.
  if (x >= 3 && x <= 244 && y >= 34 && y <= 196) return kRegionEditingArea;
  if (y >= 4 && y <= 9) return box(kRegionFirstBank);
  if (y >= 15 && y <= 31) return box(0);
  if (x <= 244 || y < 134 || y > 197 || (y - 134) % 13 > 11) return kNoRegion;
  auto button = static_cast<uint16_t>(kRegionExit + 2 * ((y - 134) / 13));
  if (x >= 245 && x <= 279) return button;
  if (x >= 282 && x <= 316) return static_cast<uint16_t>(button + 1);
  return kNoRegion;
}

// The region clicked: the one under the pointer when the button state is
// exactly 1 (the left button alone), else kNoRegion.
constexpr uint16_t ClickedIn(uint16_t x, uint16_t y, uint16_t buttons) {
  return buttons == 1 ? HitRegion(x, y) : kNoRegion;
}

}  // namespace orvex
