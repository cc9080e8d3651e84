// Arbitrary bytes as a replay script, read by the reader orvex-replay reads
// its file with: reading never crashes or hangs; a script that reads has
// its events in order of time within its end and of line among its lines;
// a bad one is named by its first bad line, which the lines above it do
// not make bad; and a blank before every line reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script.h"
#include "script/script_reader.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// Events of two lists; a shot's or view's file is known by its name.
bool SameEvent(const orvex::ScriptEvents& as, const orvex::ScriptEvent& a, const orvex::ScriptEvents& bs,
               const orvex::ScriptEvent& b) {
  bool file = a.kind == orvex::ScriptEvent::Shot || a.kind == orvex::ScriptEvent::View;
  return a.kind == b.kind && a.time == b.time && a.line == b.line && a.b == b.b &&
         (file ? as.File(a) == bs.File(b) : a.a == b.a);
}

// The lines of `text` as the reader counts them: a last line needs no end.
uint64_t LineCount(std::string_view text) {
  auto ends = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Where line `n` (1-based) of `text` starts.
std::size_t LineStart(std::string_view text, uint64_t n) {
  std::size_t at = 0;
  for (uint64_t i = 1; i < n; ++i) at = text.find('\n', at) + 1;
  return at;
}

// The error "line N: ..." names line N of `text`: all above it reads, and
// it is the first bad line with them.
void RequireNamesItsLine(std::string_view text, const std::string& error) {
  Require(error.starts_with("line "));
  uint64_t n = std::strtoull(error.c_str() + 5, nullptr, 10);
  Require(n >= 1 && n <= LineCount(text));
  orvex::Script above;
  std::string aboveError;
  const std::size_t start = LineStart(text, n);
  Require(orvex::ReadScriptText(text.substr(0, start), above, aboveError));
  const std::size_t end = text.find('\n', start);
  std::string withIt;
  Require(
      !orvex::ReadScriptText(text.substr(0, end == std::string_view::npos ? text.size() : end + 1), above, withIt) &&
      withIt == error);
}

// A blank before every line changes nothing (but a first line's byte
// order mark would no longer lead its line, and a line may grow past the
// longest, so not with those).
void RequireBlanksChangeNothing(const std::string& text, bool read, const orvex::Script& script,
                                const std::string& error) {
  if (text.starts_with("\xEF\xBB\xBF")) return;
  std::string spaced;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    if (end - at >= orvex::kMaxScriptLine) return;
    spaced += " " + text.substr(at, end - at) + (end < text.size() ? "\n" : "");
    at = end + 1;
  }
  orvex::Script full;
  std::string fullError;
  Require(orvex::ReadScriptText(spaced, full, fullError) == read);
  if (!read) {
    Require(fullError == error);
    return;
  }
  Require(full.events.size() == script.events.size() && full.endTime == script.endTime &&
          full.noMouse == script.noMouse && full.noVga == script.noVga && full.clock == script.clock);
  for (std::size_t i = 0; i < full.events.size(); ++i)
    Require(SameEvent(full.events, full.events[i], script.events, script.events[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orvex::Script script;
  std::string error;
  const bool read = orvex::ReadScriptText(text, script, error);
  if (read) {
    uint64_t last = 0, lastLine = 1;
    for (const orvex::ScriptEvent& e : script.events) {
      Require(e.time >= last && e.time <= script.endTime);
      Require(e.line >= lastLine && e.line <= LineCount(text));
      last = e.time;
      lastLine = e.line;
    }
  } else {
    RequireNamesItsLine(text, error);
  }
  RequireBlanksChangeNothing(text, read, script, error);
  return 0;
}
