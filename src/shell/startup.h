#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace orvex {

struct Program;
struct GraphicsSurface;

// Runs the program from start to end on `m` with the command line `args`
// (without the program name) and returns its exit code. While it runs, `m`
// tells what is unsaved (Machine::unsavedCopy, openFileName).
int RunProgram(Machine& m, std::vector<std::string> args);

void Main(Program& p);
void ReadOptions(Program& p);
void RequireMouse(Program& p);
void SetUpGraphics(Program& p);
int16_t DetectVga256(GraphicsSurface& s);
void RegisterFonts(Program& p);

}  // namespace orvex
