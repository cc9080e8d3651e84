#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace orvex::test {

struct ClosedPipeRun {
  int status = -1;  // 128 + the signal for a program a signal ended
  std::string err;
};

// Runs the program `argv[0]` in `dir`, without a display, with its standard
// output on a pipe whose reader has gone.
ClosedPipeRun RunWithOutputToAClosedPipe(const std::filesystem::path& dir, const std::vector<std::string>& argv);

}  // namespace orvex::test
