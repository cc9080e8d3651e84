#pragma once
#include <cstdio>
#include <string>

#include "backends/replay/replay_devices.h"
#include "canvas/program.h"
#include "machine/machine.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex::test {

// Brings `p` up as start-up does up to the empty workspace: mouse, graphics,
// fonts, the pointer shown as the title screen leaves it, the workspace.
inline void StartWorkspace(Program& p) {
  MouseInit(p);
  SetUpGraphics(p);
  RegisterFonts(p);
  MouseShow(p);
  DrawWorkspace(p);
}

// A fresh program on the headless platform, driven by a script given as
// text, for checks below the level of a whole run.
struct ProgramOnReplay {
  explicit ProgramOnReplay(const std::string& text = "wait 100000") {
    std::string error;
    parsed = ReadScriptText(text, script, error);
  }
  bool parsed = false;
  Script script;
  ReplayDevices devices{script, nullptr, stdout};
  Machine machine{devices};
  Program program{machine, {}};
};

}  // namespace orvex::test
