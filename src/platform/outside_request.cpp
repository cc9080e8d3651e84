/*
 * Calls the machine's keepUnsaved, if set, and writes any line it returns to `errors`, flushed at
 * once.
 */
#include "platform/outside_request.h"

#include <string>

#include "platform/machine.h"

namespace orvex {

void KeepUnsavedBeforeEnd(Machine& m, std::FILE* errors) {
  if (!m.keepUnsaved) return;
  std::string line = m.keepUnsaved();
  if (line.empty()) return;
  std::string text = "orvex: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), errors);
  std::fflush(errors);
}

}  // namespace orvex
