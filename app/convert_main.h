#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace orvex {

// The whole orvex-convert run: `args` as main receives them (the program's
// name first). Returns the exit status: 0 every file converted, 1 some file
// failed, 2 a usage error.
int ConvertMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvex
