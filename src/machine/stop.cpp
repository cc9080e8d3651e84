/*
 * Both stops throw ProgramStop, so the stack unwinds to the handler that catches it.
 */
#include "machine/stop.h"

namespace orvex {

void Halt(int code) { throw ProgramStop{code, {}}; }

void RuntimeError(int number, const char* location) {
  throw ProgramStop{number, "Runtime error " + std::to_string(number) + " at " + location + ".\n"};
}

}  // namespace orvex
