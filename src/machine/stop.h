#pragma once
#include <string>

namespace orvex {

// Ends the running program from anywhere inside it. The program's entry
// catches it, writes `console` to the text console and returns `code`.
struct ProgramStop {
  int code;
  std::string console;
};

[[noreturn]] void Halt(int code);

// The fatal run-time stop: "Runtime error N at LOCATION." on the console,
// exit code N.
[[noreturn]] void RuntimeError(int number, const char* location);

}  // namespace orvex
