/*
 * Draws text on fresh surfaces and judges it by the pixels it leaves, mostly as the box around the
 * ink. Draw sets style, justification and colour before the text goes out, then InkOf scans the
 * screen for that colour; Inside and Where turn the box into a verdict and a message. The first
 * tests cover justification, scaling, clipping and missing fonts, and the later ones check that
 * particular labels fit fixed rectangles and keep apart. The last test leaves the screen and
 * checks the conversion of UTF-8 to code page 437.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/stop.h"
#include "machine/surface.h"
#include "support/screen_pixel.h"

namespace orvex {
namespace {

using test::ScreenPixel;

GraphicsSurface Ready() {
  GraphicsSurface s;
  s.graphicsMode = true;
  // The stroked fonts are registered here by hand, in slots after a null one. A stroked font whose
  // slot is null is drawn as the default font, so forgetting one would quietly test the wrong
  // glyphs.
  s.fonts = {nullptr, &kTriplexFont, &kSmallFont, &kSansSerifFont, &kGothicFont};
  return s;
}

struct Box {
  // Starts inside out, so the first pixel sets all four edges through min and max, and a box that
  // met no pixel still has x1 > x2. The edges are inclusive.
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool Empty() const { return x1 > x2; }
};

// Takes in whatever has that colour, not just the latest text. Two texts in one colour on one
// surface give a joint box, which is why most callers draw on a fresh surface.
Box InkOf(const GraphicsSurface& s, int colour) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (ScreenPixel(s, x, y) == colour) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

// One text drawn in `colour` on `s`; returns the box of its pixels.
Box Draw(GraphicsSurface& s, int font, int size, int h, int v, int x, int y, const std::string& text, int colour = 15) {
  // Style, justification and colour are set on each call, so nothing carries over from an earlier
  // text on the same surface.
  SetTextStyle(s, font, HorizDir, size);
  SetTextJustify(s, h, v);
  SetColor(s, colour);
  OutTextXY(s, x, y, text);
  return InkOf(s, colour);
}

std::string Where(const Box& b) {
  // An empty box prints its starting extremes, INT_MAX..INT_MIN, which marks a text that drew
  // nothing.
  return "ink x " + std::to_string(b.x1) + ".." + std::to_string(b.x2) + " y " + std::to_string(b.y1) + ".." +
         std::to_string(b.y2);
}

TEST(Text, JustificationPutsTheAnchorOnTheTextsEdgesOrCentre) {
  // Capitals without descenders; the default font's full block fills its cells.
  struct Case {
    int font, size;
    const char* text;
  } fonts[] = {{SmallFont, 4, "HOH"},        {SmallFont, 2, "HOH"},       {TriplexFont, 3, "HOH"},
               {TriplexFont, 1, "HOH"},      {SansSerifFont, 4, "HOH"},   {GothicFont, 2, "HOH"},
               {DefaultFont, 1, "\xDB\xDB"}, {DefaultFont, 2, "\xDB\xDB"}};
  struct Anchor {
    int h, v;
  } anchors[] = {{CenterText, CenterText}, {LeftText, TopText}, {CenterText, BottomText}, {RightText, CenterText}};
  const int x = 160, y = 100;
  for (const Case& c : fonts) {
    // The text as left and top justification lays it out: justification
    // moves it and changes nothing else.
    GraphicsSurface plain = Ready();
    // The same text at the same anchor, left and top justified, gives the ink size that the other
    // justifications must reproduce.
    const Box laid = Draw(plain, c.font, c.size, LeftText, TopText, x, y, c.text);
    const int width = laid.x2 - laid.x1 + 1, height = laid.y2 - laid.y1 + 1;
    for (const Anchor& a : anchors) {
      GraphicsSurface s = Ready();
      Box b = Draw(s, c.font, c.size, a.h, a.v, x, y, c.text);
      std::string what = std::string(c.text) + " font " + std::to_string(c.font) + " size " + std::to_string(c.size) +
                         " justify " + std::to_string(a.h) + "," + std::to_string(a.v) + ": " + Where(b);
      // An empty box still holds its starting extremes, so the edge checks below mean something
      // only once there is ink.
      ASSERT_FALSE(b.Empty()) << what;
      bool block = c.font == DefaultFont;
      // A stroked glyph keeps a side bearing, about a fifth of its height,
      // inside its advance.
      int bearing = block ? 0 : height / 5 + 1;
      switch (a.h) {
        // Ink may start a little right of the anchor but never left of it. For a stroked text 20
        // pixels high the slack is 20 / 5 + 1 = 5; the default font's block gets none.
        case LeftText:
          EXPECT_GE(b.x1, x) << what;
          EXPECT_LE(b.x1, x + bearing) << what;
          break;
        // The anchor column is the last one with ink, not the one after it.
        case RightText: EXPECT_EQ(b.x2, x) << what; break;
        // b.x1 + b.x2 is twice the centre, which avoids halves. A difference of 2 allows one pixel
        // off centre; the vertical check below allows half a pixel. Ink from 150 to 171 sums to
        // 321 against 320 and passes.
        default: EXPECT_LE(std::abs(b.x1 + b.x2 - 2 * x), 2) << what;
      }
      switch (a.v) {
        case TopText: EXPECT_EQ(b.y1, y) << what; break;
        case BottomText: EXPECT_EQ(b.y2, y) << what; break;
        default: EXPECT_LE(std::abs(b.y1 + b.y2 - 2 * y), 1) << what;
      }
      // Size is compared as well as position, since a text cut or stretched by its justification
      // could still touch the anchor.
      EXPECT_EQ(b.x2 - b.x1 + 1, width) << what;
      EXPECT_EQ(b.y2 - b.y1 + 1, height) << what;
    }
  }
}

TEST(Text, DefaultFontPixelsAreSizeBySizeBlocks) {
  for (int size : {1, 2, 3}) {
    GraphicsSurface s = Ready();
    Draw(s, DefaultFont, size, LeftText, TopText, 40, 30, "A");
    // One byte for each row of the glyph, with the leftmost pixel in the high bit.
    const std::array<uint8_t, 8>& rows = kPcFont8x8['A'];
    for (int y = 0; y < 8 * size; ++y)
      for (int x = 0; x < 8 * size; ++x) {
        // Dividing by the size maps a screen pixel back to its glyph bit: at size 2, x 5 belongs
        // to column 2, mask 0x80 >> 2 = 0x20. Clear bits are checked too, so a block that spills
        // into its neighbour fails.
        bool on = rows[static_cast<std::size_t>(y / size)] & (0x80 >> (x / size));
        EXPECT_EQ(ScreenPixel(s, 40 + x, 30 + y), on ? 15 : 0) << "size " << size << " at " << x << "," << y;
      }
  }
}

TEST(Text, OnlyTheGlyphsOwnPixelsChange) {
  struct Case {
    int font, size;
    Viewport view;
    // Counted from the viewport's corner: x -20 in a viewport starting at 100 is screen column 80,
    // so the text begins left of the clip edge and runs into it.
    int x, y;
  } cases[] = {
      {SmallFont, 4, Viewport{}, 150, 100},
      {TriplexFont, 4, Viewport{}, 100, 100},
      {GothicFont, 3, Viewport{}, 100, 100},
      {DefaultFont, 2, Viewport{}, 100, 100},
      // Crossing the edges of a clipping viewport.
      {TriplexFont, 4, Viewport{100, 80, 180, 120, true}, -20, 10},
      {SansSerifFont, 4, Viewport{100, 80, 180, 120, true}, 50, 30},
      {DefaultFont, 3, Viewport{100, 80, 180, 120, true}, -30, -10},
  };
  for (const Case& c : cases) {
    GraphicsSurface s = Ready();
    // A background that is neither 0 nor the text colour shows up a text that paints its cells'
    // background.
    s.pixels.fill(7);
    s.view = c.view;
    // Drawing must raise this counter; it is read before the text so that the two values can be
    // compared.
    uint64_t before = s.generation;
    Draw(s, c.font, c.size, LeftText, TopText, c.x, c.y, "Wg(Ip)!");
    int text = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t p = ScreenPixel(s, x, y);
        ASSERT_TRUE(p == 7 || p == 15) << "font " << c.font << " at " << x << "," << y;
        if (p != 15) continue;
        ++text;
        // The viewport's own edge columns and rows may hold ink, so the comparison is inclusive.
        ASSERT_TRUE(x >= c.view.x1 && x <= c.view.x2 && y >= c.view.y1 && y <= c.view.y2)
            << "font " << c.font << " outside its viewport at " << x << "," << y;
      }
    // Keeps the clipped cases honest: a text that drew nothing would pass the pixel checks above.
    EXPECT_GT(text, 10) << "font " << c.font;
    EXPECT_GT(s.generation, before) << "font " << c.font;
  }
}

TEST(Text, FarOffScreenWritesNothing) {
  struct Pos {
    // The extremes of int are where adding a text's width, or taking off half of it for centring,
    // would overflow and could wrap back onto the screen.
    int x, y;
  } places[] = {{INT_MIN, 100}, {INT_MAX, 100}, {160, INT_MIN}, {160, INT_MAX}, {INT_MAX, INT_MAX},
                {-100000, 50},  {100000, 50},   {160, -100000}, {160, 100000}};
  // At size 10 the default font makes this 2000 * 80 = 160000 pixels wide, enough to make sums of
  // widths matter.
  std::string longText(2000, 'W');
  for (int font : {DefaultFont, TriplexFont, SmallFont, SansSerifFont, GothicFont})
    for (int size : {1, 4, 10})
      for (const Pos& p : places)
        for (int h : {LeftText, CenterText, RightText}) {
          GraphicsSurface s = Ready();
          Draw(s, font, size, h, CenterText, p.x, p.y, "OFF");
          // Kept to the extremes because from -100000 the long text could truly reach the screen:
          // 160000 pixels would carry it past column 0. Row 0 is used so that only x keeps it out
          // of sight.
          if (p.x == INT_MIN || p.x == INT_MAX) Draw(s, font, size, h, TopText, p.x, 0, longText);
          ASSERT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](uint8_t px) { return px == 0; }))
              << "font " << font << " size " << size << " at " << p.x << "," << p.y;
        }
}

TEST(Text, AnUnregisteredStrokedFontDrawsAsTheDefaultFont) {
  GraphicsSurface plain = Ready();
  Draw(plain, DefaultFont, 2, LeftText, TopText, 20, 20, "Hi");
  GraphicsSurface s = Ready();
  // Empties the slots, the one asked for included. The whole surfaces are then compared, so size
  // and position must match the default font's as well as the glyphs.
  s.fonts = {};
  Draw(s, TriplexFont, 2, LeftText, TopText, 20, 20, "Hi");
  EXPECT_EQ(s.pixels, plain.pixels);
}

TEST(Text, NeedsGraphicsMode) {
  // Graphics mode is left off. Setting a style must stop just as drawing does, so each call is
  // tried by itself.
  GraphicsSurface s;
  EXPECT_THROW(OutTextXY(s, 0, 0, "x"), ProgramStop);
  EXPECT_THROW(SetTextStyle(s, SmallFont, HorizDir, 4), ProgramStop);
  EXPECT_THROW(DrawCharCell(s, 0, 0, 'x', 1, 2), ProgramStop);
}

TEST(CharCell, FillsTheWholeCellAndClipsToTheScreen) {
  struct Case {
    // Of the 8 by 8 cell, (316, 196) leaves 4 by 4 pixels on the screen and (-5, -3) leaves 3 by
    // 5, while (312, 0) ends exactly on column 319. The last case must change nothing.
    int x, y;
  } cases[] = {{10, 10}, {316, 196}, {-5, -3}, {312, 0}, {INT_MIN, INT_MAX}};
  for (const Case& c : cases) {
    GraphicsSurface s = Ready();
    s.pixels.fill(7);
    // Set bits take colour 15 and clear bits colour 4, so the cell covers the background, unlike
    // OutTextXY, which leaves it alone.
    DrawCharCell(s, c.x, c.y, 'A', 15, 4);
    const std::array<uint8_t, 8>& rows = kPcFont8x8['A'];
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        // Widened before subtracting, because x - INT_MIN does not fit an int.
        long dx = long{x} - c.x, dy = long{y} - c.y;
        int want = 7;
        // The range test comes first, as dx and dy serve as a shift count and a row index.
        if (dx >= 0 && dx < 8 && dy >= 0 && dy < 8) want = (rows[static_cast<std::size_t>(dy)] & (0x80 >> dx)) ? 15 : 4;
        ASSERT_EQ(ScreenPixel(s, x, y), want) << "cell at " << c.x << "," << c.y << ", pixel " << x << "," << y;
      }
  }
}

// Every text the program shows, where it shows it, fits its place.
struct Placed {
  int font, size, h, v, x, y;
  std::string text;
};

Box InkOf(const Placed& p) {
  // A surface of its own for each text, so the box holds that text's ink and no other's.
  GraphicsSurface s = Ready();
  return Draw(s, p.font, p.size, p.h, p.v, p.x, p.y, p.text);
}

bool Inside(const Box& b, int x1, int y1, int x2, int y2) {
  // A text that drew nothing is not inside, so a missing glyph cannot pass as a good fit. Both
  // corners of the rectangle are allowed.
  return !b.Empty() && b.x1 >= x1 && b.x2 <= x2 && b.y1 >= y1 && b.y2 <= y2;
}

TEST(TextFit, MessagePanelLinesStayInThePanelAndApart) {
  const char* pairs[][2] = {
      {"Choose NEW", "or LOAD"},   {"Click to", "set pixel"},      {"Click in", "area to fill"},
      {"Click on", "endpoints"},   {"Click center", "and edge"},   {"Click on", "opp. corners"},
      {"Click to", "accept size"}, {"Save current", "sprite?"},    {"Save as", "HHHHHHHHH?"},
      {"Error!", "Retry?"},        {"U-D(Flip) or", "L-R(Flop)?"}, {"FILE NOT", "FOUND!"},
      {"READING", "ERROR!"},       {"WRITING", "ERROR!"},
  };
  // Both lines are centred on x 280 and only 9 rows apart, so the checks cover the panel's
  // rectangle and the gap between the lines.
  for (const auto& pair : pairs) {
    Box first = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 280, 88, pair[0]});
    Box second = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 280, 97, pair[1]});
    EXPECT_TRUE(Inside(first, 246, 83, 315, 107)) << pair[0] << ": " << Where(first);
    EXPECT_TRUE(Inside(second, 246, 83, 315, 107)) << pair[1] << ": " << Where(second);
    // Strictly less: the lines may sit on neighbouring rows but may not share one.
    EXPECT_LT(first.y2, second.y1) << pair[0] << " / " << pair[1];
  }
}

TEST(TextFit, SaveAsFitsThePanelWithAnyNineCharactersOfAName) {
  // A typed name holds any code page 437 codes from 32 up, at most nine.
  std::vector<std::string> names;
  // Nine copies of one character find the widest and the tallest glyph without naming it. For code
  // 32 the ink comes from the question mark added later, so the box is not empty.
  for (int code = 32; code <= 255; ++code) names.push_back(std::string(9, static_cast<char>(code)));
  // Mixed names add pairs of unlike wide glyphs, which rows of one character do not exercise.
  names.insert(names.end(), {"mW@M%#&wm", "@W@W@W@W@", "~~~~~~~~~", "W@m#%&M+w"});
  Box first = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 280, 88, "Save as"});
  for (const std::string& name : names) {
    Box second = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 280, 97, name + "?"});
    ASSERT_TRUE(Inside(second, 246, 83, 315, 107))
        << "code " << int{static_cast<unsigned char>(name[0])} << ": " << Where(second);
    ASSERT_LT(first.y2, second.y1) << name;
  }
}

// Every code page 437 character a name can hold shows in a message, and a
// letter with an accent is not its plain letter.
TEST(TextFit, EveryCharacterOfANameShowsInTheMessagePanel) {
  // Codes 32 and 255 are left out: in code page 437 they are the space and the no-break space,
  // which have no ink.
  for (int code = 33; code <= 254; ++code) {
    Box b = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 280, 97, std::string(1, static_cast<char>(code))});
    EXPECT_FALSE(b.Empty()) << "code " << code << " draws nothing";
  }
  // Each string holds a code page 437 byte and then its plain letter. The literals are split
  // because a hex escape takes in the hex digits after it: \x82 followed directly by e would be
  // read as one longer number.
  for (const char* pair : {"\x82"
                           "e",
                           "\x8E"
                           "A",
                           "\xA4"
                           "n",
                           "\x81"
                           "u",
                           "\x87"
                           "c",
                           "\x99"
                           "O"}) {
    GraphicsSurface a = Ready(), b = Ready();
    Draw(a, SmallFont, 4, LeftText, TopText, 100, 100, std::string(1, pair[0]));
    Draw(b, SmallFont, 4, LeftText, TopText, 100, 100, std::string(1, pair[1]));
    // Same place, size and colour, so a difference can come only from the glyph.
    EXPECT_NE(a.pixels, b.pixels) << "code " << int{static_cast<unsigned char>(pair[0])} << " looks like " << pair[1];
  }
}

// Letters a reader must tell apart at 1x, at the sizes the program uses
// the small font: their pixels differ in more than a stray corner.
TEST(TextFit, LookAlikeLettersDifferAtTheProgramsSizes) {
  struct Pair {
    int size;
    // A pair counts at its own size, since letters that are clear at 4 can merge at 2.
    const char *a, *b;
  } pairs[] = {{4, "U", "V"}, {4, "S", "B"}, {4, "S", "5"}, {4, "B", "8"}, {4, "O", "0"}, {4, "O", "D"},
               {4, "l", "1"}, {4, "I", "l"}, {4, "m", "n"}, {4, "u", "v"}, {4, "E", "F"}, {4, "M", "W"},
               {4, "c", "e"}, {4, "g", "q"}, {4, "i", "j"}, {4, "W", "w"}, {2, "U", "V"}, {2, "S", "B"},
               {2, "E", "F"}, {2, "O", "D"}, {2, "I", "T"}, {2, "N", "H"}, {2, "C", "O"}, {2, "L", "I"}};
  for (const Pair& p : pairs) {
    GraphicsSurface a = Ready(), b = Ready();
    Draw(a, SmallFont, p.size, LeftText, TopText, 100, 100, p.a);
    Draw(b, SmallFont, p.size, LeftText, TopText, 100, 100, p.b);
    int differ = 0;
    // Compares position by position from a shared top left corner, so a letter that is merely
    // shifted counts as different too.
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    EXPECT_GE(differ, 3) << p.a << " / " << p.b << " at size " << p.size;
  }
}

TEST(TextFit, LabelsAndHeadingsFitTheirPlaces) {
  struct Case {
    // The anchor and justification to draw with; the rectangle beside it is inclusive and in
    // screen coordinates.
    Placed text;
    int x1, y1, x2, y2;  // where its pixels must be
  };
  std::vector<Case> cases = {
      {{SmallFont, 4, CenterText, CenterText, 262, 119, "Yes"}, 248, 110, 277, 129},
      {{SmallFont, 4, CenterText, CenterText, 297, 119, "No"}, 283, 110, 313, 129},
      {{SmallFont, 4, CenterText, CenterText, 262, 119, "Flip"}, 248, 110, 277, 129},
      {{SmallFont, 4, CenterText, CenterText, 297, 119, "Flop"}, 283, 110, 313, 129},
      {{TriplexFont, 3, CenterText, CenterText, 160, 8, "ORVEX"}, 0, 0, 319, 199},
      // The workspace heading and its shadow 2 pixels right and down.
      {{TriplexFont, 1, LeftText, TopText, 252, 0, "ORVEX"}, 252, 0, 317, 32},
      {{SmallFont, 4, CenterText, CenterText, 160, 89, "Enter file to save"}, 0, 81, 319, 95},
      {{SmallFont, 4, CenterText, CenterText, 160, 89, "Enter file to load"}, 0, 81, 319, 95},
  };
  const char* buttons[] = {"EXIT", "LOAD", "SAVE", "NEW", "DRAW", "FILL", "LINE", "CIRCLE", "RECT", "FLIP"};
  // Each label is tried in each of the ten places, two columns of five, so the labels can change
  // places without a new test.
  for (const char* label : buttons)
    for (int k = 0; k < 5; ++k) {
      // Rows are 13 pixels apart and 10 high: k = 4 centres the text on y 191 inside 187..196.
      cases.push_back(
          {{SmallFont, 2, CenterText, CenterText, 261, 139 + 13 * k, label}, 246, 135 + 13 * k, 278, 144 + 13 * k});
      cases.push_back(
          {{SmallFont, 2, CenterText, CenterText, 298, 139 + 13 * k, label}, 283, 135 + 13 * k, 315, 144 + 13 * k});
    }
  for (const Case& c : cases) {
    Box b = InkOf(c.text);
    EXPECT_TRUE(Inside(b, c.x1, c.y1, c.x2, c.y2))
        << c.text.text << " at " << c.text.x << "," << c.text.y << ": " << Where(b);
  }
}

TEST(TextFit, TitleTextsAreClearOfEachOtherAndGoIsInsideItsButton) {
  Box name = InkOf(Placed{TriplexFont, 3, CenterText, CenterText, 160, 8, "ORVEX"});
  Box version = InkOf(Placed{SmallFont, 4, CenterText, CenterText, 160, 43, "Version 2.1"});
  GraphicsSurface s = Ready();
  // Drawn on a surface that is kept, because the loop below needs the pixels themselves and not
  // just their box.
  Box go = Draw(s, SmallFont, 4, CenterText, CenterText, 160, 173, "GO");
  EXPECT_LT(name.y2, version.y1) << Where(name) << " / " << Where(version);
  EXPECT_LT(version.y2, go.y1) << Where(version) << " / " << Where(go);
  // With an empty box the loop would not run and the button check would pass on nothing.
  ASSERT_FALSE(go.Empty());
  for (int y = go.y1; y <= go.y2; ++y)
    for (int x = go.x1; x <= go.x2; ++x) {
      // Corners of the ink's box may lie outside the ellipse without harm, so only inked pixels
      // are judged.
      if (ScreenPixel(s, x, y) != 15) continue;
      // Scales by the radii 20 and 10 about (160, 175), so inside means a sum of squares below 1.
      // Pixel (170, 170) gives 0.25 + 0.25 = 0.5 and passes; (178, 170) gives 0.81 + 0.25 = 1.06
      // and fails.
      double dx = (x - 160) / 20.0, dy = (y - 175) / 10.0;
      EXPECT_LT(dx * dx + dy * dy, 1.0) << "GO pixel " << x << "," << y << " outside the button";
    }
}

TEST(TextFit, SizePickerLabelsDoNotTouch) {
  // Along the top, centred above y 48; down the side, ending at x 25.
  Box prev;
  for (int n = 0; n <= 60; n += 5) {
    // Labels sit 15 pixels apart, from x 30 for 0 to x 210 for 60, so a two-digit label must be
    // narrower than that.
    Box b = InkOf(Placed{SmallFont, 4, CenterText, BottomText, 30 + 3 * n, 48, std::to_string(n)});
    EXPECT_TRUE(Inside(b, 0, 0, 319, 48)) << n << ": " << Where(b);
    // The first label has no neighbour to its left.
    if (n > 0) {
      EXPECT_LT(prev.x2, b.x1) << n << ": " << Where(b);
    }
    prev = b;
  }
  for (int n = 0; n <= 40; n += 5) {
    // Right justification keeps the last ink column at x 25 whether the number has one digit or
    // two.
    Box b = InkOf(Placed{SmallFont, 4, RightText, CenterText, 25, 54 + 3 * n, std::to_string(n)});
    EXPECT_TRUE(Inside(b, 0, 0, 25, 199)) << n << ": " << Where(b);
    // At n = 0, prev still holds the last label from the top row, which must not be compared with
    // this column.
    if (n > 0) {
      EXPECT_LT(prev.y2, b.y1) << n << ": " << Where(b);
    }
    prev = b;
  }
}

// Typed text and a script's `type` lines become code page 437 alike; a
// character it lacks is skipped, and said.
TEST(CodePage437, TextBecomesItsCodesWithoutWhatItLacks) {
  struct Case {
    std::string text;
    std::vector<uint8_t> codes;
    // False when something in the text was skipped; codes then lists what remains, in order.
    bool whole = true;
  };
  const Case cases[] = {
      {"Az 9~", {'A', 'z', ' ', '9', '~'}},
      {"\xC3\xA9", {130}},                       // é
      {"\xC3\x9F\xC2\xBD", {225, 171}},          // ß ½
      {"\xE2\x96\x91\xE2\x96\x93", {176, 178}},  // ░ ▓
      {"\xE2\x8C\x82", {127}},                   // ⌂
      {"a\xE2\x82\xAC"
       "b",
       {'a', 'b'},
       false},                          // no € in code page 437
      {"\xF0\x9F\x98\x80", {}, false},  // nor emoji
      {"\x01\t", {}, false},            // control characters are keys, not text
      {"\xFF"
       "c\xC3",
       {'c'},
       false},  // broken UTF-8 is skipped
  };
  for (const Case& c : cases) {
    // Starts empty for each case, so the comparison sees the codes of this text alone.
    std::vector<uint8_t> codes;
    // Losing a character does not end the conversion: a, the euro sign and b return false, yet
    // leave both letters in codes.
    EXPECT_EQ(Utf8ToCp437(c.text, codes), c.whole) << c.text;
    EXPECT_EQ(codes, c.codes) << c.text;
  }
}

}  // namespace
}  // namespace orvex
