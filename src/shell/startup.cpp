/*
 * Runs the program from its command line to its exit code. RunProgram builds the Program, gives
 * the machine two callbacks into it and calls Main, which checks the mouse, sets up graphics and
 * fonts, shows the title and enters the editor loop. A ProgramStop thrown on the way ends the run
 * with the code it carries.
 */
#include "shell/startup.h"

#include "canvas/program.h"
#include "editor/editor_loop.h"
#include "files/recovery.h"
#include "files/sprite_file.h"
#include "machine/stop.h"
#include "shell/title.h"
#include "ui/beep.h"
#include "ui/message_panel.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {

// Only the first argument counts: "-s" or "-S" turns the sound off, and with anything else or no
// arguments it is on.
void ReadOptions(Program& p) {
  std::string first = p.args.empty() ? std::string() : p.args.front();
  p.state.soundOn = !(first == "-s" || first == "-S");
}

void RequireMouse(Program& p) {
  if (p.mouse.mousePresent) return;
  p.dev().ConsoleWrite(p.machine, "This program requires a Microsoft mouse or compatible.\n");
  p.dev().ConsoleWrite(p.machine, "Please read ORVEN.DOC for details.\n");
  Halt(0);
}

// Passed to InstallUserDriver as the detection function: 0 accepts the adapter, kGrError turns it
// down.
int16_t DetectVga256(GraphicsSurface& s) {
  int16_t driver = 0, mode = 0;
  DetectGraph(s, driver, mode);
  return (driver == kVga || driver == kMcga) ? 0 : kGrError;
}

void SetUpGraphics(Program& p) {
  GraphicsSurface& s = p.screen();
  InstallUserDriver(s, "VGA256", DetectVga256);
  if (RegisterBGIdriver(s) < 0) {
    p.dev().ConsoleWrite(p.machine, "Register Booboo\n");
    Halt(0);
  }
  // kDetect leaves the choice of driver to InitGraph, and the mode it hands back goes on to
  // SetGraphMode.
  int16_t driver = kDetect, mode = 0;
  InitGraph(s, driver, mode, "");
  SetGraphMode(s, mode);
  SetViewPort(s, 0, 0, 319, 199, ClipOn);
}

void RegisterFonts(Program& p) {
  for (const StrokeFontData* font : {&kGothicFont, &kSansSerifFont, &kSmallFont, &kTriplexFont}) {
    if (RegisterBGIfont(p.screen(), *font) < 0) Halt(0);
  }
}

void Main(Program& p) {
  MouseInit(p);
  ReadOptions(p);
  RequireMouse(p);
  SetUpGraphics(p);
  RegisterFonts(p);
  TitleScreen(p);
  DrawWorkspace(p);
  // The editor loop starts with no tool, no sprite and no file name, which is why the message asks
  // for NEW or LOAD.
  p.state.tool = kToolNone;
  p.state.spriteExists = false;
  p.state.fileNamed = false;
  ShowMessage(p, "Choose NEW", "or LOAD");
  EditorLoop(p);
  MouseShow(p);
  CloseGraph(p.screen());
  p.dev().ClearTextScreen(p.machine);
  Halt(0);
}

int RunProgram(Machine& m, std::vector<std::string> args) {
  Program p(m, std::move(args));
  // Works in two steps: the outer call reads the bytes from p, and the function it returns owns
  // them and no longer needs p. An empty function means there is nothing to keep.
  m.unsavedCopy = [&p]() -> std::function<std::string()> {
    std::vector<uint8_t> bytes = UnsavedSpriteBytes(p);
    if (bytes.empty()) return {};
    return [bytes = std::move(bytes)] { return KeepSpriteBytes(bytes); };
  };
  m.openFileName = [&p] { return p.state.spriteExists && p.state.fileNamed ? FileNameOf(p) : std::string(); };
  // Both callbacks refer to p. Declared after p, this guard is destroyed before it, on a return or
  // an exception, so the machine never keeps a callback into a dead Program.
  struct Forget {
    Machine& m;
    ~Forget() {
      m.unsavedCopy = nullptr;
      m.openFileName = nullptr;
    }
  } forget{m};
  try {
    Main(p);
  } catch (const ProgramStop& stop) {
    if (!stop.console.empty()) m.dev.ConsoleWrite(m, stop.console);
    return stop.code;
  }
  return 0;
}

}  // namespace orvex
