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
// region; they read no device and no state.
bool HitRegion(uint16_t region, uint16_t x, uint16_t y);
bool ClickedIn(uint16_t region, uint16_t x, uint16_t y, uint16_t buttons);

}  // namespace orvex
