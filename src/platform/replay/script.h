#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// One input or picture of a replay script, due at `time` (virtual ms).
struct ScriptEvent {
  enum Kind { Move, Press, Release, Key, ExtendedKey, Break, Close, Shot, View };
  Kind kind;
  uint64_t time;
  int line;       // 1-based line of the script it came from
  int a = 0;      // x, button bit or key code
  int b = 0;      // y
  std::string file;
};

struct Script {
  bool noMouse = false;
  bool noVga = false;
  // The time of day at virtual time 0, in ms since midnight.
  uint32_t clock = 0;
  std::vector<ScriptEvent> events;  // in order of time, then of the file
  uint64_t endTime = 0;
};

// Parses a script. On a bad line returns false and sets `error` to a
// message that names the line.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// Code page 437 codes of UTF-8 text; false when a character is not there.
bool Utf8ToCp437(const std::string& text, std::vector<uint8_t>& codes);

}  // namespace orvex
