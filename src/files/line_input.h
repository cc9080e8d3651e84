#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/program.h"

namespace orvex {

// Both act on a Ctrl-Break at their keyboard reads: the type-ahead is
// dropped, "^C" and a line end are echoed at the cursor and written on the
// console, and the program ends with exit code 255.

// Drops every waiting keystroke; an extended key (0, scan code) is one.
void FlushKeyboard(Program& p);

// Reads one line with its editing keys, echoing at the cursor, and returns
// it without the line end.
std::string ReadLine(Program& p);

}  // namespace orvex
