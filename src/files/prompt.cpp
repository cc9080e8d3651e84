#include "files/prompt.h"

#include "shell/program.h"

namespace orvex {

// Placeholder until the keyboard prompt lands: keeps the present name.
void PromptFileName(Program& p, std::string_view) { p.state.fileNamed = true; }

}  // namespace orvex
