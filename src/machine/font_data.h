#pragma once
#include <array>
#include <cstdint>

namespace orvex {

// One point of a stroked glyph in font units, y growing downwards, origin on
// the glyph's centre line. A point with x == kPenUp lifts the pen.
struct StrokePoint {
  int8_t x, y;
};
constexpr int8_t kPenUp = -128;

struct StrokeGlyph {
  int8_t left, right;  // advance = right - left
  uint16_t first;      // index of the first point in `points`
  uint16_t count;
};

// A stroked font converted at build time from the Hershey font data, or
// from our own pixel-drawn glyphs.
struct StrokeFontData {
  const char* name;  // "TRIP", "LITT", "SANS", "GOTH"
  const StrokeGlyph* glyphs;
  const StrokePoint* points;
  int8_t capTop;     // y of the top of the capitals
  int8_t baseline;   // y of the base line
  int8_t descender;  // y of the bottom of the descenders
  // Pixels per font unit at size 4 (the design size), as a fraction.
  int16_t scaleNum, scaleDen;
  // Horizontal scale over the vertical one, for a font drawn wider than
  // designed (0/0 counts as 1/1).
  int16_t widthNum, widthDen;
  int16_t lastCode;  // the glyphs cover the codes 32 to lastCode
  // Drawn in this font's place at sizes 1 to 4 (index size - 1) where not
  // null: the same letters made on the pixel grid of that size, which stay
  // sharp and readable there.
  std::array<const StrokeFontData*, 4> gridFitted;
};

extern const StrokeFontData kTriplexFont;
extern const StrokeFontData kSmallFont;
extern const StrokeFontData kSmallFontSize2;
extern const StrokeFontData kSmallFontSize4;
extern const StrokeFontData kSansSerifFont;
extern const StrokeFontData kGothicFont;

// The 8 x 8 PC character font in code page 437 order: eight rows a glyph,
// top first, bit 7 the leftmost pixel. Codes 0 to 31 are blank.
extern const std::array<std::array<uint8_t, 8>, 256> kPcFont8x8;

// The Unicode character of each code page 437 code (127 is the house sign).
extern const std::array<char32_t, 256> kCp437Unicode;

}  // namespace orvex
