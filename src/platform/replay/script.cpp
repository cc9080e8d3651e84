#include "platform/replay/script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/cp437.h"
#include "platform/script/script_words.h"

namespace orvex {
namespace {

constexpr uint64_t kLongestScript = uint64_t{1} << 40;  // ms; keeps time sums exact
constexpr uint32_t kDay = 86'400'000;                   // ms
constexpr std::size_t kLongestEcho = 40;                // bytes of a bad word shown in a message

constexpr std::string_view kBlanks = " \t";

// Tests of single characters: the string searches of the library would
// look each character up in the set with a call of its own.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first position at or after `at` whose character is (or is not) a
// space, or npos.
std::size_t FindSpace(std::string_view text, std::size_t at, bool space) {
  for (; at < text.size(); ++at)
    if (IsSpace(text[at]) == space) return at;
  return std::string_view::npos;
}
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool ParseNumber(std::string_view word, uint64_t limit, uint64_t& value) {
  if (word.empty() || word.size() > 13) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

// HH:MM:SS.mmm, every digit written.
bool ParseClock(std::string_view word, uint32_t& ms) {
  if (word.size() != 12 || word[2] != ':' || word[5] != ':' || word[8] != '.') return false;
  uint64_t h = 0, m = 0, s = 0, milli = 0;
  if (!ParseNumber(word.substr(0, 2), 23, h) || !ParseNumber(word.substr(3, 2), 59, m) ||
      !ParseNumber(word.substr(6, 2), 59, s) || !ParseNumber(word.substr(9, 3), 999, milli))
    return false;
  ms = static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 1000 + milli);
  return ms < kDay;
}

// A word of the script as a message shows it: a long one cut, at a
// character boundary.
std::string Echo(std::string_view word) {
  if (word.size() <= kLongestEcho) return std::string(word);
  std::size_t cut = kLongestEcho;
  while (cut > 0 && (static_cast<uint8_t>(word[cut]) & 0xC0) == 0x80) --cut;
  return std::string(word.substr(0, cut)) + "...";
}

// The words of a line, split at any space: the command, what follows it,
// and the first few words of that (no command takes more than two).
struct Words {
  std::string_view command;
  std::string_view rest;
  std::string_view args[3];
  std::size_t count = 0;
};

Words Split(std::string_view line) {
  auto word = [](std::string_view text, std::size_t& at) {
    at = FindSpace(text, at, false);
    if (at == std::string_view::npos) return std::string_view();
    std::size_t end = std::min(FindSpace(text, at, true), text.size());
    std::string_view found = text.substr(at, end - at);
    at = end;
    return found;
  };
  Words w;
  std::size_t at = 0;
  w.command = word(line, at);
  w.rest = at == std::string_view::npos ? std::string_view() : line.substr(at);
  at = 0;
  while (w.count < std::size(w.args)) {
    std::string_view arg = word(w.rest, at);
    if (arg.empty()) break;
    w.args[w.count++] = arg;
  }
  return w;
}

// The plain lines long scripts are made of: no blank before the command,
// one space between words. They are read here without splitting them into
// words; any other line, good or bad, is left to the full reading, which
// gives these the same events.
enum class Plain : uint8_t { None, Wait, Move, Click, Press, Release };

struct PlainRead {
  Plain what = Plain::None;
  uint64_t x = 0, y = 0;
  const char* end = nullptr;  // on the character that ends the line
};

// The digits at `c` as a number: on the first character after them, or
// null when there are none or more than any number has.
struct Digits {
  const char* next;
  uint64_t value;
};
inline Digits ReadDigits(const char* c, const char* end) {
  // Most numbers of a long script have one to three digits: read unrolled
  // where the text surely goes on past them.
  if (end - c >= 4) {
    auto digit = [c](int i) { return static_cast<unsigned>(static_cast<unsigned char>(c[i] - '0')); };
    unsigned d0 = digit(0), d1 = digit(1);
    if (d0 > 9) return {nullptr, 0};
    if (d1 > 9) return {c + 1, d0};
    unsigned d2 = digit(2);
    if (d2 > 9) return {c + 2, d0 * 10 + d1};
    if (digit(3) > 9) return {c + 3, d0 * 100 + d1 * 10 + d2};
  }
  const char* first = c;
  const char* last = end - c > 13 ? c + 14 : end;
  uint64_t v = 0;
  for (; c != last && static_cast<unsigned char>(*c - '0') <= 9; ++c) v = v * 10 + static_cast<uint64_t>(*c - '0');
  return {c == first || c - first > 13 ? nullptr : c, v};
}

// The plain line at `c`, ended by `eol`, or by `end` when `eol` is 0.
inline PlainRead ReadPlainLine(const char* c, const char* end, char eol) {
  auto endsAt = [&](const char* at) { return eol == 0 ? at == end : at != end && *at == eol; };
  auto word = [&](std::string_view w) {
    return static_cast<std::size_t>(end - c) >= w.size() && std::equal(w.begin(), w.end(), c);
  };
  PlainRead r;
  if (word("wait ")) {
    Digits ms = ReadDigits(c + 5, end);
    if (ms.next != nullptr && endsAt(ms.next) && ms.value <= kLongestScript) r = {Plain::Wait, ms.value, 0, ms.next};
  } else if (word("move ") || word("click ")) {
    bool click = *c == 'c';
    Digits x = ReadDigits(c + (click ? 6 : 5), end);
    if (x.next == nullptr || x.next == end || *x.next != ' ') return r;
    Digits y = ReadDigits(x.next + 1, end);
    if (y.next != nullptr && endsAt(y.next) && x.value >= 1 && x.value <= 320 && y.value >= 1 && y.value <= 200)
      r = {click ? Plain::Click : Plain::Move, x.value, y.value, y.next};
  } else if (word("press left") && endsAt(c + 10)) {
    r = {Plain::Press, 0, 0, c + 10};
  } else if (word("release left") && endsAt(c + 12)) {
    r = {Plain::Release, 0, 0, c + 12};
  }
  return r;
}

// The events of a plain line; false, with nothing changed, for a wait past
// the longest script, which the full reading reports.
inline bool TakePlainLine(const PlainRead& r, uint64_t& now, uint64_t line, ScriptEvents* out) {
  auto add = [&](ScriptEvent::Kind kind, uint64_t x = 0, uint64_t y = 0) {
    if (out != nullptr) out->Add(kind, now, line, static_cast<int>(x), static_cast<int>(y));
  };
  switch (r.what) {
    case Plain::None:
      return false;
    case Plain::Wait:
      if (now + r.x > kLongestScript) return false;
      now += r.x;
      break;
    case Plain::Move:
      add(ScriptEvent::Move, r.x, r.y);
      break;
    case Plain::Click:
      add(ScriptEvent::Move, r.x, r.y);
      add(ScriptEvent::Press);
      now += 50;
      add(ScriptEvent::Release);
      break;
    case Plain::Press:
      add(ScriptEvent::Press);
      break;
    case Plain::Release:
      add(ScriptEvent::Release);
      break;
  }
  return true;
}

}  // namespace

bool Utf8ToCp437(std::string_view text, std::vector<uint8_t>& codes) {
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

namespace {

// Any line, in full.
[[gnu::noinline]] bool ParseAnyLine(ScriptParse& p, std::string_view line, ScriptEvents& out,
                                    std::string& error) {
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(p.line) + ": " + why;
    return false;
  };
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxScriptLine) return bad("longer than " + std::to_string(kMaxScriptLine) + " bytes");
  if (p.line == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size() || line[start] == '#') return true;

  const Words w = Split(line);
  const std::string_view command = w.command;
  const std::string_view* args = w.args;
  auto add = [&](ScriptEvent::Kind kind, int a = 0, int b = 0) { out.Add(kind, p.now, p.line, a, b); };
  auto want = [&](std::size_t n) { return w.count == n; };

  // The first lines set up the machine before anything runs.
  if (command == "nomouse" || command == "novga") {
    bool placed = !p.pastFirstLines && !p.noVga && (command == "novga" || !p.noMouse);
    if (!want(0) || !placed)
      return bad("'" + std::string(command) + "' must be the first command, alone on its line");
    (command == "nomouse" ? p.noMouse : p.noVga) = true;
    return true;
  }
  if (command == "clock") {
    if (p.pastFirstLines || p.clockSet) return bad("'clock' must come before every command but nomouse and novga");
    if (!want(1) || !ParseClock(args[0], p.clock)) return bad("clock needs the time of day as HH:MM:SS.mmm");
    p.clockSet = true;
    return true;
  }
  p.pastFirstLines = true;

  if (command == "wait") {
    uint64_t ms = 0;
    if (!want(1) || !ParseNumber(args[0], kLongestScript, ms)) return bad("wait needs a whole number of ms");
    p.now += ms;
    if (p.now > kLongestScript) return bad("the script is too long");
  } else if (command == "move" || command == "click") {
    uint64_t x = 0, y = 0;
    if (!want(2) || !ParseNumber(args[0], 320, x) || !ParseNumber(args[1], 200, y) || x < 1 || y < 1)
      return bad(std::string(command) + " needs X 1..320 and Y 1..200");
    add(ScriptEvent::Move, static_cast<int>(x), static_cast<int>(y));
    if (command == "click") {
      add(ScriptEvent::Press, 0);
      p.now += 50;
      add(ScriptEvent::Release, 0);
    }
  } else if (command == "press" || command == "release") {
    int bit = 0;
    if (!want(1) || !ParseButton(args[0], bit)) return bad(std::string(command) + " needs left, right or middle");
    add(command == "press" ? ScriptEvent::Press : ScriptEvent::Release, bit);
  } else if (command == "type") {
    // The text is all that follows the one blank after the command.
    std::string_view typed = w.rest;
    if (!typed.empty() && kBlanks.find(typed[0]) == std::string_view::npos)
      return bad("type needs a space or a tab before its text");
    if (!typed.empty()) typed.remove_prefix(1);
    std::vector<uint8_t> codes;
    if (!Utf8ToCp437(typed, codes)) return bad("a character of the text is not in code page 437");
    for (uint8_t c : codes) add(ScriptEvent::Key, c);
  } else if (command == "close") {
    if (!want(0)) return bad("close takes nothing");
    add(ScriptEvent::Close);
  } else if (command == "signal") {
    int signal = 0;
    if (!want(1) || !ParseSignal(args[0], signal)) return bad("signal needs int, term or hup");
    add(ScriptEvent::Signal, signal);
  } else if (command == "display") {
    if (!want(1) || args[0] != "gone") return bad("display needs gone");
    add(ScriptEvent::DisplayGone);
  } else if (command == "key" && want(2) && (args[0] == "code" || args[0] == "scan")) {
    uint64_t code = 0;
    if (!ParseNumber(args[1], 255, code)) return bad("key " + std::string(args[0]) + " needs a number 0..255");
    add(args[0] == "code" ? ScriptEvent::Key : ScriptEvent::ExtendedKey, static_cast<int>(code));
  } else if (command == "key") {
    if (!want(1)) return bad("key needs one key name");
    if (args[0] == kBreakWord) {
      add(ScriptEvent::Break);
    } else if (const KeyWord* k = FindKeyWord(args[0]); k != nullptr) {
      add(k->extended ? ScriptEvent::ExtendedKey : ScriptEvent::Key, k->code);
    } else {
      return bad("unknown key '" + Echo(args[0]) + "'");
    }
  } else if (command == "shot" || command == "view") {
    std::string_view file = w.rest;
    std::size_t first = file.find_first_not_of(kBlanks);
    file = first == std::string_view::npos ? std::string_view() : file.substr(first);
    if (file.empty()) return bad(std::string(command) + " needs a file name");
    // The system would take the name only up to the NUL: another file.
    if (file.find('\0') != std::string_view::npos) return bad(std::string(command) + ": a file name holds no NUL");
    out.AddFile(command == "shot" ? ScriptEvent::Shot : ScriptEvent::View, p.now, p.line, std::string(file));
  } else {
    return bad("unknown command '" + Echo(command) + "'");
  }
  return true;
}

}  // namespace

bool ParseScriptLine(ScriptParse& p, std::string_view line, ScriptEvents& out, std::string& error) {
  ++p.line;
  if (TakePlainLine(ReadPlainLine(line.data(), line.data() + line.size(), 0), p.now, p.line, &out)) {
    p.pastFirstLines = true;
    return true;
  }
  return ParseAnyLine(p, line, out, error);
}

std::size_t ParsePlainLines(ScriptParse& p, std::string_view text, ScriptEvents* out, std::size_t room) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  // Kept in locals: the events written could alias the parse's fields.
  uint64_t now = p.now, line = p.line;
  while (out == nullptr || out->size() < room) {
    PlainRead r = ReadPlainLine(at, end, '\n');
    if (!TakePlainLine(r, now, line + 1, out)) break;
    ++line;
    at = r.end + 1;
  }
  if (line != p.line) p.pastFirstLines = true;
  p.now = now;
  p.line = line;
  return static_cast<std::size_t>(at - begin);
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  script = Script{};
  ScriptParse p;
  std::string_view rest = text;
  while (!rest.empty()) {
    rest.remove_prefix(ParsePlainLines(p, rest, &script.events, SIZE_MAX));
    if (rest.empty()) break;
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!ParseScriptLine(p, line, script.events, error)) return false;
  }
  script.noMouse = p.noMouse;
  script.noVga = p.noVga;
  script.clock = p.clock;
  script.endTime = p.now;
  return true;
}

}  // namespace orvex
