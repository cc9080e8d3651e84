#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "backends/replay/file_state.h"

namespace orvex {

// The files of a run, told apart by FileIdentity, so that none of its
// outputs (the log, the film and the file of each shot and view) replaces
// the script, another output or another file the run reads or writes (its
// standard output and error, where those are files). All are known before the
// program starts. A shot's file is also looked at when its line is
// checked: at that line it is not written over a file made or changed
// since.
class OutputTargets {
 public:
  // A file the run uses that no output may be, `what` as a message names
  // it ("the script"); an empty identity is none.
  void AddUsedFile(const std::string& identity, const std::string& what);
  // The log or the film (`kind`) of `name`: false, with `why` set, when
  // that file is already known.
  bool AddOutput(const std::string& kind, const std::string& name, std::string& why);
  // The file of the shot or view of line `line`, likewise.
  bool AddShot(const std::string& name, uint64_t line, std::string& why);
  // Whether the shot of `name` may be written now: false, with `why` set,
  // when that file was made or changed since its line was checked, or was
  // not among the shots then.
  bool MayWriteShot(const std::string& name, std::string& why) const;

 private:
  bool Claim(const std::string& kind, const std::string& name, const std::string& what, std::string& why);

  std::unordered_map<std::string, std::string> known_;  // identity -> what it is ("the log")
  std::unordered_map<std::string, FileState> shots_;    // by the name the script gives
};

}  // namespace orvex
