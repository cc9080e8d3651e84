#pragma once
#include <string>
#include <vector>

namespace orvex {

// orvex-replay [OPTION]... SCRIPT [ARG]...: runs the whole program on the
// headless platform and returns the exit status of the contract: the
// program's own code, 124 when the script ran out first, 125 for a usage
// error or a bad script.
int ReplayMain(const std::vector<std::string>& argv);

}  // namespace orvex
