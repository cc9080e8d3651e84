#include "files/prompt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "backends/replay/replay_devices.h"
#include "canvas/program.h"
#include "files/files_harness.h"
#include "machine/machine.h"
#include "machine/stop.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "ui/mouse.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> SpriteFiles(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".TPS") == 0) names.insert(name);
  }
  return names;
}

struct PromptCase {
  const char* name;
  const char* keys;        // script lines typed while the band is up, before Enter
  const char* echo;        // what the band shows then
  const char* file;        // the sprite file the save makes; "" for none
  const char* early = "";  // script lines before SAVE and during its question
};

// SAVE of a 10 x 10 sprite with a name typed at the prompt: the band shows
// what was typed, the name is its first 9 characters, and once the save is
// done the screen is what it was before SAVE (or shows the failure).
TEST(FilePrompt, EditingKeys) {
  const PromptCase cases[] = {
      {"lower case kept", "type car", "car", "car.TPS"},
      {"12 characters echoed, 9 kept", "type ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHI.TPS"},
      {"an empty line, a name that makes no file", "", "", ""},
      {"no character refused", "type a b.c:\\*?", "a b.c:\\*?", "a b.c:\\*?.TPS"},
      {"code page 437 on screen, UTF-8 on disk", "type café", "caf\x82", "café.TPS"},
      {"keys that do nothing",
       "key backspace\nkey up\nkey f1\nkey ctrl-z\nkey tab\nkey ctrl-d\nkey ctrl-f\ntype a\nkey del\nkey home\ntype b\n"
       "key f10\nkey pgdn",
       "ab", "ab.TPS"},
      {"Backspace and Ctrl-S remove the last", "type abcd\nkey backspace\nkey ctrl-s\ntype x", "abx", "abx.TPS"},
      {"Esc clears, typing starts at the left again", "type abcd\nkey esc\ntype xy", "xy", "xy.TPS"},
      {"Ctrl-A clears", "type abcd\nkey ctrl-a\ntype z", "z", "z.TPS"},
      {"removed characters are recalled: Ctrl-D one", "type abcd\nkey esc\nkey ctrl-d\nkey ctrl-d", "ab", "ab.TPS"},
      {"removed characters are recalled: Ctrl-F the rest", "type abcd\nkey esc\ntype x\nkey ctrl-f", "xbcd",
       "xbcd.TPS"},
      {"past the right edge: the echo stops inside the band", "type 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH",
       "0123456789abcdefghijklmnopqrstuvwxyzA", "012345678.TPS"},
      {"keys typed before the band are dropped", "type ok", "ok", "ok.TPS",
       "type zz\nkey up\nwait 10\nclick 262 153\nwait 300\ntype yy\nkey left\nwait 200\nclick 262 120\nwait 10"},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.New(10, 10).Click(Session::Point{20, 40}, 300).Shot("before");
    if (*c.early != '\0')
      run.Add(c.early);
    else
      run.Click(Session::kSave).Click(Session::kYes, 10);
    run.Add("wait 300").Add(c.keys).Add("wait 50").Shot("band").Add("key enter\nwait 1000").Shot("after");
    ReplayRun r = RunReplayWith({}, run.text);
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(EchoedText(ReadShot(r.dir / "band.png")), c.echo);
    std::set<std::string> files;
    if (*c.file != '\0') files.insert(c.file);
    EXPECT_EQ(SpriteFiles(r.dir), files);
    // A name that makes no file is a failed save.
    ScreenImage after = ReadShot(r.dir / "after.png");
    if (files.empty())
      EXPECT_TRUE(PanelShows(after, "WRITING", "ERROR!"));
    else
      EXPECT_TRUE(ReadShot(r.dir / "before.png") == after);
  }
}

// The line typed at one prompt is there to recall at the next.
TEST(FilePrompt, RecallAcrossPrompts) {
  Session run;
  run.New(10, 10).Click(Session::Point{20, 40}, 300);
  run.Click(Session::kSave).Click(Session::kYes, 10).TypeName("CAR");
  // "Save as" / "CAR?" answered No: a new name.
  run.Click(Session::kSave).Click(Session::kYes).Click(Session::kNo, 10);
  run.Add("wait 300\ntype X\nkey ctrl-f\nwait 50").Shot("second").Add("key enter\nwait 1000");
  run.Click(Session::kSave).Click(Session::kYes).Click(Session::kNo, 10);
  run.Add("wait 300\nkey ctrl-d\nkey ctrl-d\nwait 50").Shot("third").Add("key enter\nwait 1000");
  run.Click(Session::kSave).Click(Session::kYes).Click(Session::kNo, 10);
  run.Add("wait 300\nkey ctrl-f\nwait 50").Shot("fourth").Add("key enter\nwait 1000");
  ReplayRun r = RunReplayWith({}, run.text);
  EXPECT_EQ(EchoedText(ReadShot(r.dir / "second.png")), "XAR");
  EXPECT_EQ(EchoedText(ReadShot(r.dir / "third.png")), "XA");
  EXPECT_EQ(EchoedText(ReadShot(r.dir / "fourth.png")), "XA");
  EXPECT_EQ(SpriteFiles(r.dir), (std::set<std::string>{"CAR.TPS", "XAR.TPS", "XA.TPS"}));
}

// Ctrl-Break is acted on only when the keyboard is read, which the prompt
// alone does: then the program ends at once with 255 and "^C".
TEST(FilePrompt, CtrlBreak) {
  const struct {
    const char* name;
    const char* before;  // script lines in the editor, before SAVE
    const char* keys;    // at the prompt
    int status;
  } cases[] = {
      {"while typing", "", "type ab\nwait 5\nkey ctrl-break\nwait 100\ntype cd\nkey enter", 255},
      {"pressed earlier, acted on when the prompt starts", "key ctrl-break\nwait 100", "type ab\nkey enter", 255},
      {"never acted on without a prompt", "key ctrl-break\nwait 100\nclick 262 140\nwait 500", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.New(10, 10).Add(c.before);
    if (c.status == 255) run.Click(Session::kSave).Click(Session::kYes, 10).Add("wait 300").Add(c.keys);
    run.Add("wait 1000");
    ReplayRun r = RunReplayWith({}, run.text);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.status == 255 ? "^C\n" : "");
    EXPECT_NE(r.log.find("exit " + std::to_string(c.status)), std::string::npos) << r.log;
    EXPECT_TRUE(SpriteFiles(r.dir).empty());
  }
}

// A program on the headless devices with every screen pixel different from
// its neighbours, the pointer shown; its console goes to a file.
struct PromptOnPattern {
  explicit PromptOnPattern(const std::string& keys) {
    std::string error;
    parsed = ReadScriptText(keys, script, error);
    devices = std::make_unique<ReplayDevices>(script, nullptr, console);
    machine = std::make_unique<Machine>(*devices);
    program = std::make_unique<Program>(*machine, std::vector<std::string>{});
    Program& p = *program;
    MouseInit(p);
    SetUpGraphics(p);
    RegisterFonts(p);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) PutPixel(p.screen(), x, y, (x * 7 + y * 13 + 5) & 0xFF);
    MouseShow(p);
    before = p.screen().pixels;
  }
  ~PromptOnPattern() { std::fclose(console); }
  std::string Console() {
    std::fflush(console);
    std::rewind(console);
    std::string text;
    for (int c; (c = std::fgetc(console)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  bool parsed = false;
  Script script;
  std::FILE* console = std::tmpfile();
  std::unique_ptr<ReplayDevices> devices;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Program> program;
  ScreenImage before;
};

// Whatever is typed, the band area and all around it come back pixel for
// pixel, and the pointer is shown again.
TEST(FilePrompt, RestoresTheScreen) {
  const struct {
    const char* keys;
    const char* name;
  } cases[] = {
      {"type car\nkey enter", "car"},
      {"key enter", ""},
      {"type 0123456789abcdefghijklmnopqrstuvwxyz0123456789\nkey enter", "012345678"},
      {"type 0123456789abcdefghijklmnopqrstuvwxyz0123456789\nkey esc\ntype q\nkey enter", "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    PromptOnPattern run(std::string("wait 10\n") + c.keys);
    ASSERT_TRUE(run.parsed);
    Program& p = *run.program;
    PromptFileName(p, "load");
    EXPECT_EQ(p.state.fileName, c.name);
    EXPECT_TRUE(p.state.fileNamed);
    EXPECT_TRUE(p.screen().pixels == run.before);
    EXPECT_TRUE(PointerVisible(p.machine.mouse));
  }
}

// The ^C of a Ctrl-Break is echoed after what was typed.
TEST(FilePrompt, CtrlBreakEchoesAtTheCursor) {
  PromptOnPattern run("wait 10\ntype ab\nwait 5\nkey ctrl-break\nwait 10\ntype c");
  Program& p = *run.program;
  int code = -1;
  try {
    PromptFileName(p, "save");
  } catch (const ProgramStop& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_EQ(EchoedText(p.screen().pixels), "ab^C");
  EXPECT_EQ(run.Console(), "^C\n");
}

}  // namespace
}  // namespace orvex::test
