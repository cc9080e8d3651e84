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

// Inlined where they are used: the reading of words, and the commands of
// most lines, each of which takes a few bytes of a line. Kept as calls,
// they would cost a long script a tenth more time.
#define ORVEX_LINE_INLINE [[gnu::always_inline]] inline

// The words of a line, taken one at a time from its start.
class Words {
 public:
  explicit Words(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  // The next word, empty past the last.
  ORVEX_LINE_INLINE std::string_view Next() {
    SkipSpaces();
    const char* start = at_;
    while (at_ != end_ && !IsSpace(*at_)) ++at_;
    return {start, static_cast<std::size_t>(at_ - start)};
  }
  // The next word as a whole number up to `limit`, read as it is found
  // (std::from_chars, which also guards against overflow, takes twice as long).
  ORVEX_LINE_INLINE bool Number(uint64_t limit, uint64_t& value) {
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
  ORVEX_LINE_INLINE bool Done() {
    SkipSpaces();
    return at_ == end_;
  }
  // All after the words taken, spaces included.
  std::string_view Rest() const { return {at_, static_cast<std::size_t>(end_ - at_)}; }

 private:
  ORVEX_LINE_INLINE void SkipSpaces() {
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
bool ParseTimeOfDay(std::string_view word, uint32_t& ms) {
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
bool FindKey(std::string_view name, ScriptEvent::Kind& kind, int& code) {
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

// Sets `error` to `why` on the line just read; false, for the caller to
// return.
bool LineError(const ScriptParse& p, const std::string& why, std::string& error) {
  error = "line " + std::to_string(p.line) + ": " + why;
  return false;
}

// The line without its CR and, on the first line, a byte order mark; false
// for a line too long.
bool TrimLine(const ScriptParse& p, std::string_view& line, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxScriptLine)
    return LineError(p, "longer than " + std::to_string(kMaxScriptLine) + " bytes", error);
  if (p.line == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  return true;
}

// A blank line or a comment.
bool HoldsNoCommand(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  return start == line.size() || line[start] == '#';
}

// A line with a command: where its events and its error go, and its words.
struct CommandLine {
  ScriptParse& p;
  ScriptEvents& out;
  std::string& error;
  std::string_view name;  // the command's word
  std::string_view rest;  // all after it, spaces included
  Words words;            // the words after it

  // Error and Needs set the line's error and return false.
  bool Error(const std::string& why) { return LineError(p, why, error); }
  bool Needs(std::string_view what) { return Error(std::string(name) + " needs " + std::string(what)); }
  void Add(ScriptEvent::Kind kind, int a = 0, int b = 0) { out.Add(kind, p.now, p.line, a, b); }
  // The one word a command takes, empty unless it is alone.
  std::string_view OnlyWord() {
    std::string_view word = words.Next();
    return words.Done() ? word : std::string_view();
  }
};

// nomouse and novga set up the machine before anything runs: nomouse
// first, each once.
bool ParseNoDevice(CommandLine& c, bool mouse) {
  ScriptParse& p = c.p;
  if (!c.words.Done() || p.pastFirstLines || p.noVga || (mouse && p.noMouse))
    return c.Error("'" + std::string(c.name) + "' must be the first command, alone on its line");
  (mouse ? p.noMouse : p.noVga) = true;
  return true;
}

bool ParseClock(CommandLine& c) {
  ScriptParse& p = c.p;
  if (p.pastFirstLines || p.clockSet) return c.Error("'clock' must come before every command but nomouse and novga");
  if (!ParseTimeOfDay(c.OnlyWord(), p.clock)) return c.Needs("the time of day as HH:MM:SS.mmm");
  p.clockSet = true;
  return true;
}

ORVEX_LINE_INLINE bool ParseWait(CommandLine& c) {
  uint64_t ms = 0;
  if (!c.words.Number(kLongestScript, ms) || !c.words.Done()) return c.Needs("a whole number of ms");
  c.p.now += ms;
  if (c.p.now > kLongestScript) return c.Error("the script is too long");
  return true;
}

// A click is a move, a press of the left button and its release 50 ms on.
ORVEX_LINE_INLINE bool ParseMoveOrClick(CommandLine& c, bool click) {
  uint64_t x = 0, y = 0;
  if (!c.words.Number(320, x) || !c.words.Number(200, y) || !c.words.Done() || x < 1 || y < 1)
    return c.Needs("X 1..320 and Y 1..200");
  c.Add(ScriptEvent::Move, static_cast<int>(x), static_cast<int>(y));
  if (click) {
    c.Add(ScriptEvent::Press, 0);
    c.p.now += 50;
    c.Add(ScriptEvent::Release, 0);
  }
  return true;
}

ORVEX_LINE_INLINE bool ParsePressOrRelease(CommandLine& c, bool press) {
  int bit = 0;
  if (!ParseButton(c.OnlyWord(), bit)) return c.Needs("left, right or middle");
  c.Add(press ? ScriptEvent::Press : ScriptEvent::Release, bit);
  return true;
}

// The text is all that follows the one blank after the command.
bool ParseType(CommandLine& c) {
  std::string_view typed = c.rest;
  if (!typed.empty() && !IsBlank(typed[0])) return c.Error("type needs a space or a tab before its text");
  if (!typed.empty()) typed.remove_prefix(1);
  std::vector<uint8_t> codes;
  if (!Utf8ToCp437(typed, codes)) return c.Error("a character of the text is not in code page 437");
  for (uint8_t code : codes) c.Add(ScriptEvent::Key, code);
  return true;
}

bool ParseClose(CommandLine& c) {
  if (!c.words.Done()) return c.Error("close takes nothing");
  c.Add(ScriptEvent::Close);
  return true;
}

bool ParseEndSignal(CommandLine& c) {
  int signal = 0;
  if (!ParseSignal(c.OnlyWord(), signal)) return c.Needs("int, term or hup");
  c.Add(ScriptEvent::Signal, signal);
  return true;
}

bool ParseDisplayGone(CommandLine& c) {
  if (c.OnlyWord() != "gone") return c.Needs("gone");
  c.Add(ScriptEvent::DisplayGone);
  return true;
}

// key NAME, or key code N and key scan N for any code or extended key.
bool ParseKeystroke(CommandLine& c) {
  const std::string_view key = c.words.Next(), number = c.words.Next();
  if ((key == "code" || key == "scan") && !number.empty() && c.words.Done()) {
    uint64_t code = 0;
    if (!ParseNumber(number, 255, code)) return c.Error("key " + std::string(key) + " needs a number 0..255");
    c.Add(key == "code" ? ScriptEvent::Key : ScriptEvent::ExtendedKey, static_cast<int>(code));
    return true;
  }
  if (key.empty() || !number.empty()) return c.Needs("one key name");
  ScriptEvent::Kind kind = ScriptEvent::Key;
  int code = 0;
  if (!FindKey(key, kind, code)) return c.Error("unknown key '" + Echo(key) + "'");
  c.Add(kind, code);
  return true;
}

// The file's name is all after the blanks that follow the command.
bool ParseShotOrView(CommandLine& c, ScriptEvent::Kind kind) {
  std::string_view file = c.rest;
  while (!file.empty() && IsBlank(file[0])) file.remove_prefix(1);
  if (file.empty()) return c.Needs("a file name");
  // The system would take the name only up to the NUL: another file.
  if (file.find('\0') != std::string_view::npos) return c.Error(std::string(c.name) + ": a file name holds no NUL");
  c.out.AddFile(kind, c.p.now, c.p.line, std::string(file));
  return true;
}

// The first lines set up the machine before anything runs; any other
// command ends them.
ORVEX_LINE_INLINE bool ParseCommand(CommandLine& c, Command command) {
  switch (command) {
    case Command::NoMouse: return ParseNoDevice(c, true);
    case Command::NoVga: return ParseNoDevice(c, false);
    case Command::Clock: return ParseClock(c);
    default: break;
  }
  c.p.pastFirstLines = true;
  switch (command) {
    case Command::Wait: return ParseWait(c);
    case Command::Move: return ParseMoveOrClick(c, false);
    case Command::Click: return ParseMoveOrClick(c, true);
    case Command::Press: return ParsePressOrRelease(c, true);
    case Command::Release: return ParsePressOrRelease(c, false);
    case Command::Type: return ParseType(c);
    case Command::Close: return ParseClose(c);
    case Command::Signal: return ParseEndSignal(c);
    case Command::Display: return ParseDisplayGone(c);
    case Command::Key: return ParseKeystroke(c);
    case Command::Shot: return ParseShotOrView(c, ScriptEvent::Shot);
    case Command::View: return ParseShotOrView(c, ScriptEvent::View);
    default: return c.Error("unknown command '" + Echo(c.name) + "'");
  }
}

}  // namespace

bool ParseScriptLine(ScriptParse& p, std::string_view line, ScriptEvents& out, std::string& error) {
  ++p.line;
  if (!TrimLine(p, line, error)) return false;
  if (HoldsNoCommand(line)) return true;
  Words words(line);
  const std::string_view name = words.Next();
  CommandLine c{p, out, error, name, words.Rest(), words};
  return ParseCommand(c, FindCommand(name));
}

}  // namespace orvex
