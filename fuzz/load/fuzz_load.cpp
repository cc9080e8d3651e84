// Arbitrary bytes as a sprite file, loaded over a sprite on the canvas:
// LOAD never crashes, hangs or reads outside a buffer. Either the picture
// the bytes give is on the canvas, or a reading error was reported and the
// sprite and the screen outside the message panel are as they were.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends/replay/replay_devices.h"
#include "canvas/canvas.h"
#include "canvas/program.h"
#include "files/sprite_file.h"
#include "machine/machine.h"
#include "machine/surface.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool InPanel(int x, int y) { return x >= 246 && x <= 315 && y >= 83 && y <= 131; }

// A pixel of the whole screen, whatever the viewport.
uint8_t Shown(const orvex::GraphicsSurface& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(y * orvex::kScreenWidth + x)];
}

// Every input is written to the same file, in a directory of our own; the
// corpus paths of the command line stay relative to where we started.
char workDir[] = "/tmp/orvex-fuzz-load-XXXXXX";
std::string baseName;  // the file without ".TPS"

void RemoveWorkDir() {
  std::remove((baseName + ".TPS").c_str());
  rmdir(workDir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(workDir) == nullptr) std::abort();
  baseName = std::string(workDir) + "/f";
  std::atexit(RemoveWorkDir);
  return 0;
}

// The checks are not what is being explored: left out of the coverage, they
// no longer cost most of each run.
extern "C" __attribute__((no_sanitize("coverage"))) int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((baseName + ".TPS").c_str(), "wb");
  Require(f != nullptr);
  Require(size == 0 || std::fwrite(data, 1, size, f) == size);
  Require(std::fclose(f) == 0);

  orvex::Script script;
  std::string error;
  Require(orvex::ReadScriptText("wait 100000\n", script, error));
  orvex::ReplayDevices devices(script, nullptr, stdout);
  auto machine = std::make_unique<orvex::Machine>(devices);
  orvex::Program p(*machine, {});
  orvex::MouseInit(p);
  orvex::SetUpGraphics(p);
  orvex::RegisterFonts(p);
  orvex::DrawWorkspace(p);

  // A changed 12 x 7 sprite is on the canvas.
  orvex::EditorState& st = p.state;
  st.spriteWidth = 12;
  st.spriteHeight = 7;
  orvex::ComputeCellSize(p);
  orvex::DrawGridBorder(p);
  for (int16_t i = 0; i < 12; ++i) orvex::PlotCell(p, i, static_cast<int16_t>(i % 7), static_cast<uint16_t>(40 + i));
  st.spriteExists = true;
  st.modified = true;
  st.fileName = baseName;
  st.fileNamed = true;
  const orvex::EditorState old = st;
  const auto before = p.screen().pixels;

  bool failed = false;
  orvex::LoadSprite(p, failed);

  unsigned w = size >= 4 ? data[0] | data[1] << 8 : 0, h = size >= 4 ? data[2] | data[3] << 8 : 0;
  bool valid = w >= 1 && w <= 60 && h >= 1 && h <= 40;
  const orvex::GraphicsSurface& s = p.screen();
  if (!valid) {
    Require(failed && !st.fileNamed);
    Require(st.spriteWidth == old.spriteWidth && st.spriteHeight == old.spriteHeight);
    Require(st.cellSize == old.cellSize && st.modified && st.spriteExists);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (!InPanel(x, y)) Require(Shown(s, x, y) == before[static_cast<std::size_t>(y * 320 + x)]);
    return 0;
  }
  Require(!failed && st.fileNamed && st.spriteExists && !st.modified);
  Require(st.spriteWidth == static_cast<int16_t>(w) && st.spriteHeight == static_cast<int16_t>(h));
  int c = st.cellSize;
  Require(c >= 4 && static_cast<int>(w) * c <= 240 && static_cast<int>(h) * c <= 160);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      std::size_t at = 4 + y * w + x;
      uint8_t want = at < size ? data[at] : 0;
      int px = static_cast<int>(x), py = static_cast<int>(y);
      Require(Shown(s, 250 + px, 37 + py) == want);
      Require(Shown(s, 2 + px * c, 35 + py * c) == want);
      Require(Shown(s, 1 + (px + 1) * c, 34 + (py + 1) * c) == want);
    }
  for (int y = 36; y <= 79; ++y)
    for (int x = 246; x <= 315; ++x)
      if (x >= 250 + static_cast<int>(w) || y >= 37 + static_cast<int>(h)) Require(Shown(s, x, y) == 0);
  return 0;
}
