#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace orvex {

struct Program;
struct GraphicsSurface;

// Runs the program from start to end on `m` with the command line `args`
// (without the program name) and returns its exit code.
int RunProgram(Machine& m, std::vector<std::string> args);
// The same, telling `started` of the program's state before it begins: a
// front end that must know whether the sprite is unsaved reads it there.
int RunProgram(Machine& m, std::vector<std::string> args, const std::function<void(const Program&)>& started);

void Main(Program& p);
void ReadOptions(Program& p);
void RequireMouse(Program& p);
void SetUpGraphics(Program& p);
int16_t DetectVga256(GraphicsSurface& s);
void RegisterFonts(Program& p);

}  // namespace orvex
