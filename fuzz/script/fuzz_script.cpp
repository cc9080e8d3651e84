// Arbitrary bytes as a replay script: parsing never crashes or hangs, and a
// script that parses has its events in order of time within its end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  orvex::Script script;
  std::string error;
  if (orvex::ParseScript(text, script, error)) {
    uint64_t last = 0;
    for (const orvex::ScriptEvent& e : script.events) {
      if (e.time < last || e.time > script.endTime) std::abort();
      last = e.time;
    }
  } else if (error.rfind("line ", 0) != 0) {
    std::abort();
  }
  return 0;
}
