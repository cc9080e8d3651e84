/*
 * Compares the named file with its last snapshot before each write and the commit, and takes a new
 * snapshot after every write.
 */
#include "backends/replay/run_output_file.h"

namespace orvex {

bool RunOutputFile::Create(const std::string& name) {
  name_ = name;
  changed_ = false;
  if (!file_.Create(name)) return false;
  seen_ = FileState::Of(name_);
  return true;
}

bool RunOutputFile::Unchanged() {
  // Sticky until the next Create: a file that returns to its seen state still fails.
  if (!changed_ && !(FileState::Of(name_) == seen_)) changed_ = true;
  return !changed_;
}

bool RunOutputFile::Write(std::span<const uint8_t> bytes) {
  if (!Unchanged()) return false;
  bool written = file_.Write(bytes);
  seen_ = FileState::Of(name_);
  return written;
}

bool RunOutputFile::Commit() { return Unchanged() && file_.Commit(); }

}  // namespace orvex
