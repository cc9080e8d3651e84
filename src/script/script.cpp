#include "script/script.h"

#include <cstddef>
#include <cstdint>

#include "machine/cp437.h"
#include "script/script_words.h"

namespace orvex {
namespace {

constexpr uint64_t kLongestScript = uint64_t{1} << 40;  // ms; keeps time sums exact
constexpr uint32_t kDay = 86'400'000;                   // ms
constexpr std::size_t kLongestEcho = 40;                // bytes of a bad word shown in a message
constexpr std::ptrdiff_t kLongestNumber = 13;           // digits, enough for kLongestScript
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Any space but the line end parts words; only blanks may lead a comment.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The words of a line, taken one at a time from its start.
// Inlined where they are used: each takes a few bytes of a line.
#define ORVEX_WORDS_INLINE [[gnu::always_inline]] inline
class Words {
 public:
  explicit Words(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  // The next word, empty past the last.
  ORVEX_WORDS_INLINE std::string_view Next() {
    SkipSpaces();
    const char* start = at_;
    while (at_ != end_ && !IsSpace(*at_)) ++at_;
    return {start, static_cast<std::size_t>(at_ - start)};
  }
  // The next word as a whole number up to `limit`, read as it is found
  // (std::from_chars, which also guards against overflow, takes twice as long).
  ORVEX_WORDS_INLINE bool Number(uint64_t limit, uint64_t& value) {
    SkipSpaces();
    // In locals, which stay in registers through the loop.
    const char* c = at_;
    const char* const start = c;
    const char* const last = end_ - c > kLongestNumber ? c + kLongestNumber : end_;
    uint64_t v = 0;
    for (; c != last && IsDigit(*c); ++c) v = v * 10 + static_cast<uint64_t>(*c - '0');
    at_ = c;
    value = v;
    return c != start && (c == end_ || IsSpace(*c)) && v <= limit;
  }
  // Whether no word is left.
  ORVEX_WORDS_INLINE bool Done() {
    SkipSpaces();
    return at_ == end_;
  }
  // All after the words taken, spaces included.
  std::string_view Rest() const { return {at_, static_cast<std::size_t>(end_ - at_)}; }

 private:
  ORVEX_WORDS_INLINE void SkipSpaces() {
    while (at_ != end_ && IsSpace(*at_)) ++at_;
  }

  const char* at_;
  const char* end_;
};

bool ParseNumber(std::string_view word, uint64_t limit, uint64_t& value) {
  Words words(word);
  return words.Number(limit, value) && words.Done();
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

// The key `key NAME` names; false for none.
bool ParseKey(std::string_view name, ScriptEvent::Kind& kind, int& code) {
  // Every ctrl- letter, also those the writer names otherwise (ctrl-h is
  // backspace).
  if (name.size() == 6 && name.starts_with("ctrl-") && name[5] >= 'a' && name[5] <= 'z') {
    kind = ScriptEvent::Key;
    code = name[5] - 'a' + 1;
    return true;
  }
  if (name == kBreakWord) {
    kind = ScriptEvent::Break;
    code = 0;
    return true;
  }
  const KeyWord* k = FindKeyWord(name);
  if (k == nullptr) return false;
  kind = k->extended ? ScriptEvent::ExtendedKey : ScriptEvent::Key;
  code = k->code;
  return true;
}

enum class Command : uint8_t {
  Unknown,
  NoMouse,
  NoVga,
  Clock,
  Wait,
  Move,
  Click,
  Press,
  Release,
  Type,
  Close,
  Signal,
  Display,
  Key,
  Shot,
  View
};

// The most frequent first.
constexpr struct {
  std::string_view name;
  Command command;
} kCommands[] = {
    {"wait", Command::Wait},       {"move", Command::Move},       {"click", Command::Click},
    {"press", Command::Press},     {"release", Command::Release}, {"type", Command::Type},
    {"key", Command::Key},         {"shot", Command::Shot},       {"view", Command::View},
    {"close", Command::Close},     {"signal", Command::Signal},   {"display", Command::Display},
    {"nomouse", Command::NoMouse}, {"novga", Command::NoVga},     {"clock", Command::Clock},
};

Command FindCommand(std::string_view word) {
  for (const auto& c : kCommands)
    if (c.name == word) return c.command;
  return Command::Unknown;
}

}  // namespace

bool ParseScriptLine(ScriptParse& p, std::string_view line, ScriptEvents& out, std::string& error) {
  ++p.line;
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

  Words words(line);
  const std::string_view name = words.Next();
  const std::string_view rest = words.Rest();
  const Command command = FindCommand(name);
  auto needs = [&](std::string_view what) { return bad(std::string(name) + " needs " + std::string(what)); };
  auto add = [&](ScriptEvent::Kind kind, int a = 0, int b = 0) { out.Add(kind, p.now, p.line, a, b); };
  // The one word a command takes, empty unless it is alone.
  auto only = [&] {
    std::string_view word = words.Next();
    return words.Done() ? word : std::string_view();
  };

  // The first lines set up the machine before anything runs.
  if (command == Command::NoMouse || command == Command::NoVga) {
    if (!words.Done() || p.pastFirstLines || p.noVga || (command == Command::NoMouse && p.noMouse))
      return bad("'" + std::string(name) + "' must be the first command, alone on its line");
    (command == Command::NoMouse ? p.noMouse : p.noVga) = true;
    return true;
  }
  if (command == Command::Clock) {
    if (p.pastFirstLines || p.clockSet) return bad("'clock' must come before every command but nomouse and novga");
    if (!ParseClock(only(), p.clock)) return needs("the time of day as HH:MM:SS.mmm");
    p.clockSet = true;
    return true;
  }
  p.pastFirstLines = true;

  switch (command) {
    case Command::Wait: {
      uint64_t ms = 0;
      if (!words.Number(kLongestScript, ms) || !words.Done()) return needs("a whole number of ms");
      p.now += ms;
      if (p.now > kLongestScript) return bad("the script is too long");
      return true;
    }
    case Command::Move:
    case Command::Click: {
      uint64_t x = 0, y = 0;
      if (!words.Number(320, x) || !words.Number(200, y) || !words.Done() || x < 1 || y < 1)
        return needs("X 1..320 and Y 1..200");
      add(ScriptEvent::Move, static_cast<int>(x), static_cast<int>(y));
      if (command == Command::Click) {
        add(ScriptEvent::Press, 0);
        p.now += 50;
        add(ScriptEvent::Release, 0);
      }
      return true;
    }
    case Command::Press:
    case Command::Release: {
      int bit = 0;
      if (!ParseButton(only(), bit)) return needs("left, right or middle");
      add(command == Command::Press ? ScriptEvent::Press : ScriptEvent::Release, bit);
      return true;
    }
    case Command::Type: {
      // The text is all that follows the one blank after the command.
      std::string_view typed = rest;
      if (!typed.empty() && !IsBlank(typed[0])) return bad("type needs a space or a tab before its text");
      if (!typed.empty()) typed.remove_prefix(1);
      std::vector<uint8_t> codes;
      if (!Utf8ToCp437(typed, codes)) return bad("a character of the text is not in code page 437");
      for (uint8_t c : codes) add(ScriptEvent::Key, c);
      return true;
    }
    case Command::Close:
      if (!words.Done()) return bad("close takes nothing");
      add(ScriptEvent::Close);
      return true;
    case Command::Signal: {
      int signal = 0;
      if (!ParseSignal(only(), signal)) return needs("int, term or hup");
      add(ScriptEvent::Signal, signal);
      return true;
    }
    case Command::Display:
      if (only() != "gone") return needs("gone");
      add(ScriptEvent::DisplayGone);
      return true;
    case Command::Key: {
      const std::string_view key = words.Next(), number = words.Next();
      if ((key == "code" || key == "scan") && !number.empty() && words.Done()) {
        uint64_t code = 0;
        if (!ParseNumber(number, 255, code)) return bad("key " + std::string(key) + " needs a number 0..255");
        add(key == "code" ? ScriptEvent::Key : ScriptEvent::ExtendedKey, static_cast<int>(code));
        return true;
      }
      if (key.empty() || !number.empty()) return needs("one key name");
      ScriptEvent::Kind kind = ScriptEvent::Key;
      int code = 0;
      if (!ParseKey(key, kind, code)) return bad("unknown key '" + Echo(key) + "'");
      add(kind, code);
      return true;
    }
    case Command::Shot:
    case Command::View: {
      std::string_view file = rest;
      while (!file.empty() && IsBlank(file[0])) file.remove_prefix(1);
      if (file.empty()) return needs("a file name");
      // The system would take the name only up to the NUL: another file.
      if (file.find('\0') != std::string_view::npos) return bad(std::string(name) + ": a file name holds no NUL");
      out.AddFile(command == Command::Shot ? ScriptEvent::Shot : ScriptEvent::View, p.now, p.line, std::string(file));
      return true;
    }
    default: return bad("unknown command '" + Echo(name) + "'");
  }
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  script = Script{};
  ScriptParse p;
  std::string_view rest = text;
  while (!rest.empty()) {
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
