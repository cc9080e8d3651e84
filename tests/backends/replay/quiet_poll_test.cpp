// A replay lets the time of polls that change nothing pass at once. These
// runs compare that with the same devices taken one poll at a time: the
// same log, the same shots, the same screen, ending at the same moment.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "backends/replay/replay_devices.h"
#include "machine/machine.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "support/forwarding_devices.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// The replay devices, counting the program's calls of the mouse; with
// `oneByOne` every poll is taken, as a platform on real time takes them.
class CountingDevices final : public test::ForwardingDevices {
 public:
  CountingDevices(ReplayDevices& d, bool oneByOne) : ForwardingDevices(d, !oneByOne) {}
  void MouseCall(Machine& m, Registers& r) override {
    ++calls;
    inner_.MouseCall(m, r);
  }

  uint64_t calls = 0;
};

struct Outcome {
  int status = 0;
  uint64_t end = 0, calls = 0;
  std::string log;
  ScreenImage screen{};
  std::string shots;  // every shot's bytes, in the order of the script
};

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `text` with "@" standing for a folder of the run's own.
Outcome RunScript(const std::string& text, bool oneByOne, const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 ("orvex-quiet-" + std::to_string(::getpid()) + "-" + name + (oneByOne ? "-steps" : "-quick"));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string script = text;
  std::vector<fs::path> shots;  // read after the run, before the folder goes
  for (std::size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir.string());

  Script parsed;
  std::string error;
  EXPECT_TRUE(ReadScriptText(script, parsed, error)) << error;
  for (const ScriptEvent& e : parsed.events)
    if (e.kind == ScriptEvent::Shot || e.kind == ScriptEvent::View) shots.push_back(parsed.events.File(e));
  std::FILE* log = std::tmpfile();
  std::FILE* console = std::tmpfile();
  ReplayDevices replay(parsed, log, console, console);
  CountingDevices devices(replay, oneByOne);
  Machine machine(devices);
  Outcome o;
  try {
    o.status = RunProgram(machine, {});
  } catch (const ReplayEnded&) {
    o.status = 124;
  }
  o.end = replay.now();
  o.calls = devices.calls;
  o.screen = machine.screen.pixels;
  std::rewind(log);
  for (int c; (c = std::fgetc(log)) != EOF;) o.log += static_cast<char>(c);
  std::fclose(log);
  std::fclose(console);
  for (const fs::path& shot : shots) o.shots += Read(shot) + "|";
  fs::remove_all(dir);
  return o;
}

// A small fixed generator, so that each run replays the same session.
struct Random {
  uint32_t state;
  int Below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

const char* const kNewSprite =
    "wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\npress left\nwait 50\nrelease left\nwait 600\n";

// Drags over a 60 x 40 sprite, in colours picked from the strip and the
// banks, some resting on one cell, some leaving the sprite, with shots
// taken while the pointer rests.
std::string Drags() {
  Random random{7};
  std::ostringstream s;
  s << kNewSprite;
  for (int drag = 0; drag < 12; ++drag) {
    if (drag % 4 == 3) s << "click " << 15 * random.Below(16) + 10 << " 6\nwait 7\n";
    s << "click " << 15 * random.Below(16) + 10 << " 23\nwait " << 1 + random.Below(9) << "\n";
    s << "move " << 4 * random.Below(60) + 4 << " " << 4 * random.Below(40) + 37 << "\npress left\n";
    for (int k = 0; k < 30; ++k)
      s << "wait " << random.Below(12) << "\nmove " << 3 + random.Below(242) << " " << 30 + random.Below(170) << "\n";
    s << "wait 3\nshot @/drag" << drag << ".png\nwait 9\nrelease left\nwait " << random.Below(40) << "\n";
  }
  s << "click 262 140\nwait 300\nview @/asked.png\nclick 298 120\nwait 300\n";  // EXIT, "No" to saving
  return s.str();
}

TEST(QuietPolls, PassingAtOnceChangesNothingARunShows) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"drags", Drags()},
      // The pointer wanders over the title's button, then the close box ends the run there.
      {"title",
       "move 150 170\nwait 4000\nmove 151 171\nwait 1\nmove 170 180\nwait 2500\nshot @/t.png\nwait 5\nclose\n"
       "wait 100\n"},
      // Wandering in the size picker, a right button that picks nothing, a size taken.
      {"picker",
       "wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\nmove 100 100\nwait 333\nmove 101 100\n"
       "wait 1\nmove 104 101\nwait 77\npress right\nwait 40\nrelease right\nwait 20\nmove 90 120\nwait 5\n"
       "press left\nwait 50\nrelease left\nwait 600\nshot @/p.png\nclick 262 140\nwait 300\n"},
      // A question waited on, the pointer moving in its gap and off it, then "No".
      {"question",
       std::string(kNewSprite) +
           "click 40 50\nwait 300\nclick 262 140\nwait 300\nmove 280 119\nwait 900\n"
           "press left\nwait 60\nmove 275 119\nwait 2\nrelease left\nwait 1\nmove 298 120\nwait 250\n"
           "press right\nwait 30\nrelease right\nwait 500\nclick 262 140\nwait 300\nclick 298 120\nwait 300\n"},
      // Closing the window while a button is held on the canvas.
      {"close", std::string(kNewSprite) + "click 10 23\nwait 20\nmove 40 50\npress left\nwait 300\nclose\nwait 700\n"
                                          "shot @/c.png\nclick 298 120\nwait 300\n"},
      // Lines due together: a move with a view, a move with the close box.
      {"together", std::string(kNewSprite) +
                       "click 10 23\nwait 5\nmove 40 50\npress left\nwait 30\nmove 60 70\n"
                       "view @/v1.png\nwait 30\nmove 61 90\nclose\nwait 400\nview @/v2.png\nclick 298 120\nwait 300\n"},
      // Signals and a lost display at the end of quiet stretches, more lines due
      // after them (nothing to keep).
      {"title signal", "move 150 170\nwait 3000\nsignal int\nwait 100\nmove 60 60\nwait 9\n"},
      {"terminate", std::string(kNewSprite) + "move 50 60\nwait 3000\nsignal term\nwait 400\nmove 60 60\nwait 9\n"},
      {"hang up", std::string(kNewSprite) + "move 50 60\nwait 3000\nsignal hup\nmove 60 60\nwait 9\n"},
      {"display gone", std::string(kNewSprite) + "move 50 60\nwait 2000\ndisplay gone\nmove 60 60\nwait 9\n"},
      {"signals in the picker",
       "wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 2000\nsignal term\nwait 2000\n"
       "signal term\nwait 100\nmove 60 60\nwait 9\n"},
      // The script ends in the middle of a quiet stretch.
      {"ended", std::string(kNewSprite) + "move 50 60\nwait 12345\n"},
      // Keys typed into the buffer while nothing reads them, and a held button beside the sprite.
      {"keys", "clock 23:59:59.990\n" + std::string(kNewSprite) +
                   "type abc\nwait 40\nkey enter\nmove 200 150\n"
                   "press left\nwait 900\nrelease left\nwait 3\nclick 262 140\nwait 300\n"},
  };
  for (const Case& c : cases) {
    Outcome quick = RunScript(c.script, false, c.name), steps = RunScript(c.script, true, c.name);
    EXPECT_EQ(quick.status, steps.status) << c.name;
    EXPECT_EQ(quick.end, steps.end) << c.name;
    EXPECT_EQ(quick.log, steps.log) << c.name;
    EXPECT_TRUE(quick.screen == steps.screen) << c.name;
    EXPECT_EQ(quick.shots, steps.shots) << c.name;
    EXPECT_LT(quick.calls * 2, steps.calls) << c.name << ": most polls pass at once";
  }
}

}  // namespace
}  // namespace orvex
