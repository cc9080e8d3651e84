#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex {

// The words of the replay script language that name things: keys, mouse
// buttons, end signals and the time of day. The reader and the writer of
// scripts both take them from here, so a written script reads back as it
// was given.

// A named key: a code of the type-ahead buffer, or the scan code of an
// extended key.
struct KeyWord {
  std::string_view name;
  uint8_t code;
  bool extended;
};

constexpr std::string_view kBreakWord = "ctrl-break";

// The key of a name, or null.
const KeyWord* FindKeyWord(std::string_view name);
// The name of a code or scan code, or empty for one without a name.
std::string_view KeyWordOf(uint8_t code, bool extended);

// Button bits 0, 1 and 2.
std::string_view ButtonWord(int bit);
bool ParseButton(std::string_view word, int& bit);

// SIGINT, SIGTERM and SIGHUP.
std::string_view SignalWord(int signal);
bool ParseSignal(std::string_view word, int& signal);

// HH:MM:SS.mmm, as the clock line takes it.
std::string ClockWord(uint32_t msSinceMidnight);

}  // namespace orvex
