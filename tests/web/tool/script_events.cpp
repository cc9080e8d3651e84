// A script's events for the web tests, which play them into the page: read
// by the reader orvex-replay runs on, so that the page gets what the replay
// gets. Keys are named as the script's words name them, and a code without
// a name is the character it types.
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/cp437.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "script/script_words.h"
#include "web_test_tool.h"

namespace orvex::test {
namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// What the event is, beyond its time and line: the JSON members after them.
std::string Members(const ScriptEvents& events, const ScriptEvent& e) {
  auto kind = [](std::string_view name) { return "\"kind\":" + JsonString(name); };
  auto key = [&](std::string_view name) { return kind("key") + ",\"name\":" + JsonString(name); };
  switch (e.kind) {
    case ScriptEvent::Move: return kind("move") + ",\"x\":" + std::to_string(e.a) + ",\"y\":" + std::to_string(e.b);
    case ScriptEvent::Press:
    case ScriptEvent::Release:
      return kind(e.kind == ScriptEvent::Press ? "press" : "release") + ",\"button\":" + JsonString(ButtonWord(e.a));
    case ScriptEvent::Key: {
      const std::string_view name = KeyWordOf(static_cast<uint8_t>(e.a), false);
      if (!name.empty()) return key(name);
      return kind("text") + ",\"text\":" + JsonString(Cp437CharToUtf8(static_cast<uint8_t>(e.a)));
    }
    case ScriptEvent::ExtendedKey: {
      const std::string_view name = KeyWordOf(static_cast<uint8_t>(e.a), true);
      if (!name.empty()) return key(name);
      return kind("scan") + ",\"code\":" + std::to_string(e.a);
    }
    case ScriptEvent::Break: return key(kBreakWord);
    case ScriptEvent::Close: return kind("close");
    case ScriptEvent::Signal: return kind("signal") + ",\"signal\":" + JsonString(SignalWord(e.a));
    case ScriptEvent::DisplayGone: return kind("display");
    case ScriptEvent::Shot: return kind("shot") + ",\"file\":" + JsonString(events.File(e));
    case ScriptEvent::View: return kind("view") + ",\"file\":" + JsonString(events.File(e));
  }
  return kind("unknown");
}

}  // namespace

int PrintScriptEvents(const std::string& path) {
  ScriptReader reader;
  Script script;
  std::string error;
  const bool opened = path == "-" ? reader.OpenStandardInput(error) : reader.Open(path, error);
  if (!opened || !reader.Check(script, error)) {
    std::fprintf(stderr, "%s: %s\n", path == "-" ? "standard input" : path.c_str(), error.c_str());
    return 1;
  }
  std::printf("{\"endTime\":%llu,\"noMouse\":%s,\"noVga\":%s,\"clock\":%u}\n",
              static_cast<unsigned long long>(script.endTime), script.noMouse ? "true" : "false",
              script.noVga ? "true" : "false", static_cast<unsigned>(script.clock));
  try {
    for (;;) {
      const ScriptEvents& events = reader.Refill();
      if (events.empty()) break;
      for (const ScriptEvent& e : events) {
        std::printf("{\"time\":%llu,\"line\":%llu,%s}\n", static_cast<unsigned long long>(e.time),
                    static_cast<unsigned long long>(e.line), Members(events, e).c_str());
      }
    }
  } catch (const ScriptReadFailed& failed) {
    std::fprintf(stderr, "%s\n", failed.message.c_str());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace orvex::test
