// The drawing tools at their largest: the deepest flood fill of a 60 x 40
// sprite and the circles of the largest radii; and each tool as the
// program runs it, from its button and clicks on the canvas.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "backends/replay/replay_devices.h"
#include "canvas/canvas.h"
#include "canvas/program.h"
#include "machine/machine.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "tools/circle.h"
#include "tools/fill.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace {

using namespace orvex;

// A fresh program with an empty 60 x 40 sprite on its workspace.
struct Bench {
  Bench() {
    std::string error;
    ReadScriptText("wait 100000", script, error);
    MouseInit(program);
    SetUpGraphics(program);
    RegisterFonts(program);
    DrawWorkspace(program);
    ClearCanvas(program);
    program.state.spriteWidth = 60;
    program.state.spriteHeight = 40;
    ComputeCellSize(program);
    DrawGridBorder(program);
    program.state.spriteExists = true;
  }
  Script script;
  ReplayDevices devices{script, nullptr, stdout};
  Machine machine{devices};
  Program program{machine, {}};
};

// One-pixel strokes two columns apart, joined alternately at the top and
// the bottom: about 1,170 nested spans. Each pass refills it in the other
// colour, so the sprite never needs laying out again.
void BM_FloodFillComb(benchmark::State& state) {
  Bench b;
  for (int16_t y = 0; y < 40; ++y)
    for (int16_t x = 0; x < 60; ++x) {
      bool stroke = x % 2 == 0 || (x % 4 == 1 && y == 0) || (x % 4 == 3 && y == 39);
      PlotCell(b.program, x, y, stroke ? 0 : 4);
    }
  uint16_t target = 0;
  for (auto _ : state) {
    b.program.state.fillTarget = target;
    b.program.state.colourColumn = target == 0 ? 15 : 0;
    FloodFill(b.program, 0, 39);
    target = b.program.state.colourColumn;
  }
  state.SetItemsProcessed(state.iterations() * (30 * 40 + 29));
}
BENCHMARK(BM_FloodFillComb)->Unit(benchmark::kMicrosecond);

void BM_DrawCircle(benchmark::State& state) {
  Bench b;
  const auto edgeX = static_cast<int16_t>(state.range(2)), edgeY = static_cast<int16_t>(state.range(3));
  const auto centreX = static_cast<int16_t>(state.range(0)), centreY = static_cast<int16_t>(state.range(1));
  for (auto _ : state) DrawCircle(b.program, centreX, centreY, edgeX, edgeY, 15);
}
// rx 80, ry 58 from the corner; rx 29, ry 21 around the middle.
BENCHMARK(BM_DrawCircle)->Args({0, 0, 59, 39})->Args({30, 20, 59, 20})->Unit(benchmark::kMicrosecond);

// A small fixed generator, so every run replays the same session.
struct Random {
  uint32_t state;
  int Below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

struct ToolButton {
  const char* name;
  int x, y;
  int clicks;  // on the canvas, for one use
};
constexpr ToolButton kToolButtons[] = {
    {"DRAW", 262, 166, 1}, {"FILL", 299, 166, 1}, {"LINE", 262, 179, 2}, {"CIRCLE", 299, 179, 2}, {"RECT", 262, 192, 2},
};
constexpr int kUses = 200;

// Past the title screen and NEW to an empty 60 x 40 sprite (cells of 4
// pixels from (2, 35)); then `kUses` uses of the tool, each in a colour
// picked from the strip first, on random cells; then EXIT, "No" to saving.
std::string ToolSession(const ToolButton& tool) {
  Random random{3};
  std::ostringstream s;
  s << "wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\npress left\nwait 50\nrelease left\nwait 600\n";
  for (int use = 0; use < kUses; ++use) {
    s << "click " << 15 * random.Below(16) + 10 << " 23\nwait 20\n";
    s << "click " << tool.x << " " << tool.y << "\nwait 500\n";
    for (int k = 0; k < tool.clicks; ++k)
      s << "click " << 4 * random.Below(60) + 4 << " " << 4 * random.Below(40) + 37 << "\nwait 300\n";
  }
  s << "click 262 140\nwait 300\nclick 298 120\nwait 300\n";
  return s.str();
}

// The whole program on the session, start-up included; items are uses of
// the tool.
void BM_ToolClicks(benchmark::State& state) {
  const ToolButton& tool = kToolButtons[state.range(0)];
  Script script;
  std::string error;
  if (!ReadScriptText(ToolSession(tool), script, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    ReplayDevices devices(script, nullptr, stdout);
    Machine machine(devices);
    if (RunProgram(machine, {}) != 0) {
      state.SkipWithError("the program did not end with exit 0");
      break;
    }
  }
  state.SetLabel(tool.name);
  state.SetItemsProcessed(state.iterations() * kUses);
}
BENCHMARK(BM_ToolClicks)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
