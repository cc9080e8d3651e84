#include "platform/replay/script.h"

#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "platform/cp437.h"

namespace orvex {
namespace {

constexpr uint64_t kLongestScript = uint64_t{1} << 40;  // ms; keeps time sums exact

bool ParseNumber(const std::string& word, uint64_t limit, uint64_t& value) {
  if (word.empty() || word.size() > 13) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

const std::unordered_map<std::string, int>& KeyCodes() {
  static const std::unordered_map<std::string, int> codes = [] {
    std::unordered_map<std::string, int> m = {{"enter", 13}, {"esc", 27}, {"backspace", 8}, {"tab", 9}};
    for (char c = 'a'; c <= 'z'; ++c) m[std::string("ctrl-") + c] = c - 'a' + 1;
    return m;
  }();
  return codes;
}

const std::unordered_map<std::string, int>& ScanCodes() {
  static const std::unordered_map<std::string, int> codes = [] {
    std::unordered_map<std::string, int> m = {{"up", 72},   {"down", 80}, {"left", 75}, {"right", 77},
                                              {"home", 71}, {"end", 79},  {"pgup", 73}, {"pgdn", 81},
                                              {"ins", 82},  {"del", 83}};
    for (int f = 1; f <= 10; ++f) m["f" + std::to_string(f)] = 58 + f;
    return m;
  }();
  return codes;
}

// HH:MM:SS.mmm, a time of day.
bool ParseClock(const std::string& word, uint32_t& ms) {
  unsigned h = 0, m = 0, sec = 0, milli = 0;
  char tail = 0;
  if (word.size() != 12 || std::sscanf(word.c_str(), "%2u:%2u:%2u.%3u%c", &h, &m, &sec, &milli, &tail) != 4)
    return false;
  if (word[2] != ':' || word[5] != ':' || word[8] != '.' || h > 23 || m > 59 || sec > 59) return false;
  ms = ((h * 60 + m) * 60 + sec) * 1000 + milli;
  return true;
}

bool ParseButton(const std::string& word, int& bit) {
  if (word == "left") bit = 0;
  else if (word == "right") bit = 1;
  else if (word == "middle") bit = 2;
  else return false;
  return true;
}

}  // namespace

bool Utf8ToCp437(const std::string& text, std::vector<uint8_t>& codes) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    if (!DecodeUtf8(text, at, c)) return false;
    std::optional<uint8_t> code = Cp437Code(c);
    if (!code) return false;
    codes.push_back(*code);
  }
  return true;
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  script = Script{};
  uint64_t now = 0;
  int commands = 0;
  bool firstWasNoMouse = false;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    std::istringstream words(raw);
    std::string command;
    words >> command;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    auto add = [&](ScriptEvent::Kind kind, int a = 0, int b = 0, std::string file = {}) {
      script.events.push_back(ScriptEvent{kind, now, number, a, b, std::move(file)});
    };
    auto want = [&](std::size_t n) { return args.size() == n; };

    if (command == "clock") {
      // Among the first lines, before any input or picture.
      if (!want(1) || !ParseClock(args[0], script.clock) || !script.events.empty() || now != 0)
        return bad("'clock HH:MM:SS.mmm' must come before any input, alone on its line");
      continue;
    }
    ++commands;
    if (command == "nomouse" || command == "novga") {
      bool placed = commands == 1 || (command == "novga" && commands == 2 && firstWasNoMouse);
      if (!want(0) || !placed) return bad("'" + command + "' must be the first command, alone on its line");
      (command == "nomouse" ? script.noMouse : script.noVga) = true;
      firstWasNoMouse = command == "nomouse";
      continue;
    }
    if (command == "wait") {
      uint64_t ms = 0;
      if (!want(1) || !ParseNumber(args[0], kLongestScript, ms)) return bad("wait needs a whole number of ms");
      now += ms;
      if (now > kLongestScript) return bad("the script is too long");
    } else if (command == "move" || command == "click") {
      uint64_t x = 0, y = 0;
      if (!want(2) || !ParseNumber(args[0], 320, x) || !ParseNumber(args[1], 200, y) || x < 1 || y < 1)
        return bad(command + " needs X 1..320 and Y 1..200");
      add(ScriptEvent::Move, static_cast<int>(x), static_cast<int>(y));
      if (command == "click") {
        add(ScriptEvent::Press, 0);
        now += 50;
        add(ScriptEvent::Release, 0);
      }
    } else if (command == "press" || command == "release") {
      int bit = 0;
      if (!want(1) || !ParseButton(args[0], bit)) return bad(command + " needs left, right or middle");
      add(command == "press" ? ScriptEvent::Press : ScriptEvent::Release, bit);
    } else if (command == "type") {
      std::size_t at = raw.find("type") + 4;
      std::string typed = at < raw.size() ? raw.substr(at + 1) : std::string();
      if (at < raw.size() && raw[at] != ' ') return bad("unknown command '" + command + "'");
      std::vector<uint8_t> codes;
      if (!Utf8ToCp437(typed, codes)) return bad("a character of the text is not in code page 437");
      for (uint8_t c : codes) add(ScriptEvent::Key, c);
    } else if (command == "close") {
      if (!want(0)) return bad("close takes nothing");
      add(ScriptEvent::Close);
    } else if (command == "key" && args.size() == 2 && (args[0] == "code" || args[0] == "scan")) {
      uint64_t code = 0;
      if (!ParseNumber(args[1], 255, code)) return bad("key " + args[0] + " needs a number 0..255");
      add(args[0] == "code" ? ScriptEvent::Key : ScriptEvent::ExtendedKey, static_cast<int>(code));
    } else if (command == "key") {
      if (!want(1)) return bad("key needs one key name");
      if (args[0] == "ctrl-break") {
        add(ScriptEvent::Break);
      } else if (auto k = KeyCodes().find(args[0]); k != KeyCodes().end()) {
        add(ScriptEvent::Key, k->second);
      } else if (auto e = ScanCodes().find(args[0]); e != ScanCodes().end()) {
        add(ScriptEvent::ExtendedKey, e->second);
      } else {
        return bad("unknown key '" + args[0] + "'");
      }
    } else if (command == "shot" || command == "view") {
      std::size_t at = raw.find(command) + command.size();
      std::string file = raw.substr(at);
      file.erase(0, file.find_first_not_of(" \t"));
      if (file.empty()) return bad(command + " needs a file name");
      add(command == "shot" ? ScriptEvent::Shot : ScriptEvent::View, 0, 0, file);
    } else {
      return bad("unknown command '" + command + "'");
    }
  }
  script.endTime = now;
  return true;
}

}  // namespace orvex
