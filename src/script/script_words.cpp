/*
 * Translates between script words and key codes, button bits and signals, using the same words in
 * both directions, and formats a time of day. The functions keep no state, and a search that fails
 * gives null, an empty view or false.
 */
#include "script/script_words.h"

#include <array>
#include <csignal>
#include <cstdio>

namespace orvex {
namespace {

// The flag is part of the match: 72 is "up" only as a scan code and has no word as a plain code.
// Codes 8, 9 and 13 go by "backspace", "tab" and "enter" alone, so "ctrl-h" finds nothing.
constexpr std::array<KeyWord, 47> kKeyWords = {{
    {"ctrl-a", 1, false},  {"ctrl-b", 2, false},  {"ctrl-c", 3, false},    {"ctrl-d", 4, false},  {"ctrl-e", 5, false},
    {"ctrl-f", 6, false},  {"ctrl-g", 7, false},  {"backspace", 8, false}, {"tab", 9, false},     {"ctrl-j", 10, false},
    {"ctrl-k", 11, false}, {"ctrl-l", 12, false}, {"enter", 13, false},    {"ctrl-n", 14, false}, {"ctrl-o", 15, false},
    {"ctrl-p", 16, false}, {"ctrl-q", 17, false}, {"ctrl-r", 18, false},   {"ctrl-s", 19, false}, {"ctrl-t", 20, false},
    {"ctrl-u", 21, false}, {"ctrl-v", 22, false}, {"ctrl-w", 23, false},   {"ctrl-x", 24, false}, {"ctrl-y", 25, false},
    {"ctrl-z", 26, false}, {"esc", 27, false},    {"up", 72, true},        {"down", 80, true},    {"left", 75, true},
    {"right", 77, true},   {"home", 71, true},    {"end", 79, true},       {"pgup", 73, true},    {"pgdn", 81, true},
    {"ins", 82, true},     {"del", 83, true},     {"f1", 59, true},        {"f2", 60, true},      {"f3", 61, true},
    {"f4", 62, true},      {"f5", 63, true},      {"f6", 64, true},        {"f7", 65, true},      {"f8", 66, true},
    {"f9", 67, true},      {"f10", 68, true},
}};

// The place in this table is the button's bit number, so a change of order changes what scripts
// mean.
constexpr std::array<std::string_view, 3> kButtons = {"left", "right", "middle"};

}  // namespace

const KeyWord* FindKeyWord(std::string_view name) {
  for (const KeyWord& k : kKeyWords)
    if (k.name == name) return &k;
  return nullptr;
}

std::string_view KeyWordOf(uint8_t code, bool extended) {
  for (const KeyWord& k : kKeyWords)
    if (k.code == code && k.extended == extended) return k.name;
  return {};
}

// The bit must be 0, 1 or 2, since it is used directly as the index.
std::string_view ButtonWord(int bit) { return kButtons[static_cast<std::size_t>(bit)]; }

// On false, bit keeps the value it had; ParseSignal treats signal the same way.
bool ParseButton(std::string_view word, int& bit) {
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    if (kButtons[i] != word) continue;
    bit = static_cast<int>(i);
    return true;
  }
  return false;
}

std::string_view SignalWord(int signal) { return signal == SIGINT ? "int" : signal == SIGHUP ? "hup" : "term"; }

bool ParseSignal(std::string_view word, int& signal) {
  if (word == "int")
    signal = SIGINT;
  else if (word == "term")
    signal = SIGTERM;
  else if (word == "hup")
    signal = SIGHUP;
  else
    return false;
  return true;
}

// For example, 45,296,789 ms gives "12:34:56.789". The hours are not reduced to a day, but even
// the largest uint32_t makes only 14 characters, which fit the buffer.
std::string ClockWord(uint32_t ms) {
  char word[16];
  std::snprintf(word, sizeof word, "%02u:%02u:%02u.%03u", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  return word;
}

}  // namespace orvex
