// The drawing tools at their largest: the deepest flood fill of a 60 x 40
// sprite and the circles of the largest radii.
#include <benchmark/benchmark.h>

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

}  // namespace
