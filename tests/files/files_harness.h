#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/view.h"
#include "support/replay_harness.h"

namespace orvex::test {

// A sprite file's bytes: the header words, then pixel(x, y) row by row, cut
// or padded to `length` bytes (zero filler).
std::string SpriteBytes(int w, int h, std::size_t length, int (*pixel)(int x, int y));
std::size_t BlockSize(int w, int h);

// The characters a user reads in the echo row of the file name prompt,
// from column 3 up to the last non-blank cell inside the band (column 39); '\x01' for a cell that
// shows no character of the 8 x 8 font in light green on black.
std::string EchoedText(const ScreenImage& screen);

// The message panel's two lines as ShowMessage(line1, line2) draws them.
bool PanelShows(const ScreenImage& screen, const std::string& line1, const std::string& line2);

// Builds a script for a whole run, from the title screen on.
struct Session {
  struct Point {
    int x, y;
  };
  // Button centres, 1-based as the script gives them.
  static constexpr Point kExit{262, 140}, kLoad{299, 140}, kSave{262, 153}, kNew{299, 153}, kFill{299, 166},
      kYes{262, 120}, kNo{298, 120};
  static Point ColourBox(int i) { return {15 * i + 10, 23}; }
  static Point BankBox(int i) { return {15 * i + 10, 6}; }

  std::string text = "wait 10\nclick 160 175\nwait 300\n";
  int w = 0, h = 0;

  Session& Add(const std::string& lines);
  Session& Click(Point at, int wait = 500);
  // NEW from the title or over an unchanged sprite: the picker, then w x h.
  Session& New(int width, int height);
  // A click on sprite cell (i, j) of the current w x h sprite.
  Session& CellAt(int i, int j);
  // The colour bank * 16 + column.
  Session& Colour(int colour);
  // Waits for the band, types `name` and Enter; `wait` ms go by after it.
  Session& TypeName(const std::string& name, int wait = 1000);
  Session& Shot(const std::string& name);
};

}  // namespace orvex::test
