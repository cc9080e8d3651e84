/*
 * Runs the program's unsaved-copy hook and reports the line it returns.
 */
#include "machine/outside_request.h"

#include <string>

#include "machine/machine.h"

namespace orvex {

void KeepUnsavedBeforeEnd(Machine& m, std::FILE* errors) {
  std::function<std::string()> keep = m.unsavedCopy ? m.unsavedCopy() : nullptr;
  if (!keep) return;
  std::string line = keep();
  if (line.empty()) return;
  std::string text = "orvex: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), errors);
  // Flushed here because an immediate end could lose buffered text.
  std::fflush(errors);
}

}  // namespace orvex
