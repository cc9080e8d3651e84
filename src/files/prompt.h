#pragma once
#include <string_view>

namespace orvex {

struct Program;

// Reads a base file name from the keyboard in a band headed
// "Enter file to " + verb; sets fileName and fileNamed.
void PromptFileName(Program& p, std::string_view verb);

}  // namespace orvex
