#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "backends/replay/file_state.h"
#include "system/file_replacer.h"

namespace orvex {

// A file the run itself writes as it goes, its log or its film: written
// whole through a FileReplacer, and never over a file that something else
// made or changed while the run went on (a sprite the program saved under
// that name). The file of its name is looked at when the output starts and
// again after each of the output's own writes (which change that file
// where the old one is rewritten in place); a change in between fails the
// output, which then leaves no part of itself and the file of its name as
// it is (one it was rewriting in place as it was when the output started).
class RunOutputFile {
 public:
  // As FileReplacer's, with `error()` telling why it failed.
  bool Create(const std::string& name);
  bool Write(std::span<const uint8_t> bytes);
  bool Commit();
  std::string error() const { return changed_ ? kChangedSinceStart : file_.error(); }

 private:
  // False, and the output failed, when the file is no longer as last seen.
  bool Unchanged();

  FileReplacer file_;
  std::string name_;
  FileState seen_;
  bool changed_ = false;
};

}  // namespace orvex
