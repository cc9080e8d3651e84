#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The longest script line, in bytes, its line end not counted.
constexpr std::size_t kMaxScriptLine = 4096;

// One input or picture of a replay script, due at `time` (virtual ms).
struct ScriptEvent {
  enum Kind { Move, Press, Release, Key, ExtendedKey, Break, Close, Shot, View };
  Kind kind;
  uint64_t time;
  uint64_t line;  // 1-based line of the script it came from
  int a = 0;      // x, button bit or key code
  int b = 0;      // y
  std::string file;
};

class ScriptReader;

struct Script {
  bool noMouse = false;
  bool noVga = false;
  uint32_t clock = 0;  // the time of day at virtual time 0, ms since midnight
  // In order of time, then of the file. With `more`, only the next few:
  // `more` hands out the following ones as the run uses them up.
  std::vector<ScriptEvent> events;
  uint64_t endTime = 0;
  ScriptReader* more = nullptr;
};

// What a script read line by line carries from one line to the next.
struct ScriptParse {
  uint64_t line = 0;  // lines read so far
  uint64_t now = 0;   // the sum of the waits so far
  bool pastFirstLines = false;
  bool clockSet = false;
  bool noMouse = false;
  bool noVga = false;
  uint32_t clock = 0;
};

// Parses the next line of a script, without its '\n'. Appends its events to
// `out`; on a bad line returns false and sets `error` to a message that
// names the line.
bool ParseScriptLine(ScriptParse& p, std::string_view line, std::vector<ScriptEvent>& out, std::string& error);

// Parses a whole script held in memory.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// Code page 437 codes of UTF-8 text; false when a character is not there.
bool Utf8ToCp437(std::string_view text, std::vector<uint8_t>& codes);

}  // namespace orvex
