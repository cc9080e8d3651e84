#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvex {

struct Program;

// The text cursor on the 40 x 25 grid of 8 x 8 cells, numbered from 1.
// Echoed characters are drawn in `colour` on black, and only in columns up
// to `lastColumn`: the rest of the line is kept but not shown.
struct TextCursor {
  int column = 1;
  int row = 1;
  int colour = 15;
  int lastColumn = 40;
};

// The keyboard's line input. The buffer keeps its bytes from one line to
// the next, which is what Ctrl-D and Ctrl-F recall; a fresh buffer holds
// only zeros, so there is nothing to recall.
struct LineInput {
  static constexpr std::size_t kSize = 128;
  static constexpr std::size_t kMaxChars = kSize - 2;  // room for CR LF
  std::array<uint8_t, kSize> buffer{};
  TextCursor cursor;
};

// Both act on a Ctrl-Break at their keyboard reads: the type-ahead is
// dropped, "^C" and a line end are echoed at the cursor and written on the
// console, and the program ends with exit code 255.

// Drops every waiting keystroke; an extended key (0, scan code) is one.
void FlushKeyboard(Program& p);

// Reads one line with its editing keys, echoing at the cursor, and returns
// it without the line end.
std::string ReadLine(Program& p);

}  // namespace orvex
