#pragma once
#include <cstdio>
#include <string>

#include "backends/replay/run_output_file.h"

namespace orvex {

// The log of a replayed run, a line for each beep and one for the exit,
// written through a stdio stream into a file that replaces an old one of
// its name only once it is complete, and only one not made or changed
// since the log started (see RunOutputFile).
class ReplayLog {
 public:
  ReplayLog() = default;
  ReplayLog(const ReplayLog&) = delete;
  ReplayLog& operator=(const ReplayLog&) = delete;
  ~ReplayLog();  // a log not closed is not written

  // Starts the log of `path`; false with `error` set when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The stream the replay devices write into.
  std::FILE* stream() const { return stream_; }
  // Puts the file in place; false with `error` set, and no file written,
  // when it could not be written whole.
  bool Close(std::string& error);

 private:
  std::string Failure(int err) const;

  std::string path_;
  RunOutputFile file_;
  std::FILE* stream_ = nullptr;
};

}  // namespace orvex
