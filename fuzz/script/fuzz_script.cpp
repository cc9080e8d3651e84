// Arbitrary bytes as a replay script: parsing never crashes or hangs, a
// script that parses has its events in order of time within its end, a
// blank before every line reads the same, and the same bytes read from a
// file as a run reads them give the very same events, the same first
// lines and the same error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/script.h"
#include "script/script_reader.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// Events of two lists; a shot's or view's file is known by its name.
bool Same(const orvex::ScriptEvents& as, const orvex::ScriptEvent& a, const orvex::ScriptEvents& bs,
          const orvex::ScriptEvent& b) {
  bool file = a.kind == orvex::ScriptEvent::Shot || a.kind == orvex::ScriptEvent::View;
  return a.kind == b.kind && a.time == b.time && a.line == b.line && a.b == b.b &&
         (file ? as.File(a) == bs.File(b) : a.a == b.a);
}

// One file for every input of the run, rewritten each time. Its name goes
// at once and it is reached through the descriptor, so nothing stays
// behind however the run ends.
const std::string& ScratchFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvex-fuzz-script-XXXXXX";
    int fd = mkstemp(name.data());
    Require(fd >= 0);
    unlink(name.c_str());
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  orvex::Script script;
  std::string error;
  bool parsed = orvex::ParseScript(text, script, error);
  if (parsed) {
    uint64_t last = 0;
    for (const orvex::ScriptEvent& e : script.events) {
      Require(e.time >= last && e.time <= script.endTime);
      last = e.time;
    }
  } else {
    Require(error.rfind("line ", 0) == 0);
  }

  // A blank before every line changes nothing (but a first line's byte
  // order mark would no longer lead its line, and a line may grow past the
  // longest, so not with those).
  std::string spaced;
  bool comparable = text.rfind("\xEF\xBB\xBF", 0) != 0;
  for (std::size_t at = 0; at < text.size() && comparable;) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    comparable = end - at < orvex::kMaxScriptLine;
    spaced += " " + text.substr(at, end - at) + (end < text.size() ? "\n" : "");
    at = end + 1;
  }
  if (comparable) {
    orvex::Script full;
    std::string fullError;
    Require(orvex::ParseScript(spaced, full, fullError) == parsed);
    if (!parsed) Require(fullError == error);
    if (parsed) {
      Require(full.events.size() == script.events.size() && full.endTime == script.endTime &&
              full.noMouse == script.noMouse && full.noVga == script.noVga && full.clock == script.clock);
      for (std::size_t i = 0; i < full.events.size(); ++i)
        Require(Same(full.events, full.events[i], script.events, script.events[i]));
    }
  }

  int fd = open(ScratchFile().c_str(), O_WRONLY | O_TRUNC);
  Require(fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size) && close(fd) == 0);
  orvex::ScriptReader reader;
  orvex::Script streamed;
  std::string streamError;
  Require(reader.Open(ScratchFile(), streamError));
  bool checked = reader.Check(streamed, streamError);
  Require(checked == parsed);
  if (!parsed) {
    Require(streamError == error);
    return 0;
  }
  Require(streamed.noMouse == script.noMouse && streamed.noVga == script.noVga && streamed.clock == script.clock &&
          streamed.endTime == script.endTime && streamed.more == &reader);
  std::size_t next = 0;
  for (;;) {
    const orvex::ScriptEvents& events = reader.Refill();
    if (events.empty()) break;
    for (const orvex::ScriptEvent& e : events) {
      Require(next < script.events.size() && Same(events, e, script.events, script.events[next]));
      ++next;
    }
  }
  Require(next == script.events.size());
  return 0;
}
