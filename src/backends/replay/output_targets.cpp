/*
 * Keeps a table of the files a run uses, keyed by identity, and refuses an output whose file is
 * already in it. AddShot also stores the state of each shot's file, which MayWriteShot compares
 * with a fresh look.
 */
#include "backends/replay/output_targets.h"

#include "system/file_identity.h"

namespace orvex {

void OutputTargets::AddUsedFile(const std::string& identity, const std::string& what) {
  if (!identity.empty()) known_.emplace(identity, what);
}

bool OutputTargets::Claim(const std::string& kind, const std::string& name, const std::string& what, std::string& why) {
  // emplace leaves an existing entry as it is, so at->second names whoever claimed the file first.
  auto [at, added] = known_.emplace(FileIdentity(name), what);
  if (added) return true;
  why = "cannot write the " + kind + " " + name + ": that file is " + at->second;
  return false;
}

bool OutputTargets::AddOutput(const std::string& kind, const std::string& name, std::string& why) {
  return Claim(kind, name, "the " + kind, why);
}

bool OutputTargets::AddShot(const std::string& name, uint64_t line, std::string& why) {
  if (!Claim("shot", name, "the shot of line " + std::to_string(line), why)) return false;
  shots_.emplace(name, FileState::Of(name));
  return true;
}

bool OutputTargets::MayWriteShot(const std::string& name, std::string& why) const {
  auto at = shots_.find(name);
  // Looked up by the exact name given to AddShot, not by identity.
  if (at == shots_.end()) {
    why = "the script changed while it ran";
    return false;
  }
  if (FileState::Of(name) == at->second) return true;
  why = kChangedSinceStart;
  return false;
}

}  // namespace orvex
