#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvex::test {

// What the web tests, in Node, take from the project's own code and from
// libpng rather than read or write a second time themselves. Each command
// writes to standard output; on a fault it says why on standard error and
// returns a status that is not 0. A file argument of "-" is standard input.

// The events of a script as orvex-replay reads them (ScriptReader), one
// JSON object a line: first the script's own settings and its end time,
// then each event with its time and line.
int PrintScriptEvents(const std::string& path);

// A PNG decoded by libpng: a JSON line of its size and format (and of an
// indexed one its palette and transparency), then its RGB pixels row by
// row, then for an indexed one its colour numbers.
int PrintPngPixels(const std::string& path);

// Writes with libpng the PNG that `args` describe (width, height, colour
// type, bit depth, options), of the samples on standard input.
int WritePng(const std::vector<std::string>& args);

// All of a file, or of standard input for "-"; false at a read error.
bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace orvex::test
