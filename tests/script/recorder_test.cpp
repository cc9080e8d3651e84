#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "files/files_harness.h"
#include "machine/machine.h"
#include "script/recorder.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "script/script_writer.h"
#include "shell/startup.h"
#include "support/forwarding_devices.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

// Devices whose input is whatever the test does to the machine inside a
// call, as a live front end's arrives while it handles one.
class HandDevices final : public Devices {
 public:
  std::function<void(Machine&)> during;  // run inside the next call, then dropped
  uint8_t consoleKey = 0;                // what ReadKey gives with nothing in the buffer

  void MouseCall(Machine& m, Registers& r) override {
    Arrive(m);
    MouseInterrupt(m.mouse, r);
  }
  bool KeyPressed(Machine& m) override {
    Arrive(m);
    return !m.keys.buffer.empty();
  }
  uint8_t ReadKey(Machine& m) override {
    Arrive(m);
    if (m.keys.buffer.empty()) return m.keys.breakPending ? 0 : consoleKey;
    uint8_t code = m.keys.buffer.front();
    m.keys.buffer.pop_front();
    return code;
  }
  void Delay(Machine& m, uint32_t) override { Arrive(m); }
  void Sound(Machine& m, uint16_t) override { Arrive(m); }
  void NoSound(Machine& m) override { Arrive(m); }
  uint32_t TimeOfDay(Machine& m) override {
    Arrive(m);
    return 0;
  }
  void ConsoleWrite(Machine&, std::string_view) override {}
  void ClearTextScreen(Machine& m) override { Arrive(m); }
  bool CloseRequested(Machine& m) override {
    Arrive(m);
    return std::exchange(close, false);
  }
  bool close = false;

 private:
  void Arrive(Machine& m) {
    if (during) std::exchange(during, nullptr)(m);
  }
};

using Event = std::tuple<ScriptEvent::Kind, int, int, uint64_t>;  // kind, a, b, time

// The recorder writes what arrived inside each call as the line that gives
// it again, at the virtual instant the program met it: keys read off the
// buffer (an extended key as one), a key taken in the same call and a
// terminal's key, a break, and the pointer apart from what the program's
// own driver calls did to it.
TEST(Recorder, WritesWhatArrivedDuringEachCallAsTheLinesThatGiveItAgain) {
  std::filesystem::path file = test::TempDir("recorder") / "session.txt";
  HandDevices hand;
  {
    ScriptWriter writer(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), file.string(), {}, stderr,
                        0);
    Recorder recorder(hand, writer);
    Machine m(recorder);
    Registers read{};
    read.ax = 3;

    hand.during = [](Machine& mm) {
      KeyboardPush(mm.keys, 'a');
      KeyboardPushExtended(mm.keys, 72);
    };
    EXPECT_TRUE(recorder.KeyPressed(m));  // at 0, then 1
    EXPECT_EQ(recorder.ReadKey(m), 'a');
    hand.during = [](Machine& mm) { KeyboardPush(mm.keys, 13); };
    EXPECT_EQ(recorder.ReadKey(m), 0);  // the extended key's first code
    EXPECT_EQ(recorder.ReadKey(m), 72);
    EXPECT_EQ(recorder.ReadKey(m), 13);
    hand.during = [](Machine& mm) { KeyboardPush(mm.keys, 'b'); };
    EXPECT_EQ(recorder.ReadKey(m), 'b');  // in and out in one call, waited for: at 2
    hand.consoleKey = 'c';
    EXPECT_EQ(recorder.ReadKey(m), 'c');  // from the terminal, waited for: at 3

    hand.during = [](Machine& mm) { MouseDeviceMoveTo(mm.mouse, 41, 20); };
    recorder.MouseCall(m, read);  // at 3, then 4
    Registers show{};
    show.ax = 1;
    hand.during = [](Machine& mm) { MouseDeviceButton(mm.mouse, 0, true); };
    recorder.MouseCall(m, show);
    Registers put{};
    put.ax = 4;
    put.cx = 201;
    put.dx = 50;
    recorder.MouseCall(m, put);  // the program's own move: no input
    hand.during = [](Machine& mm) { MouseDeviceButton(mm.mouse, 0, false); };
    recorder.Delay(m, 10);  // met at its end, 14
    hand.during = [](Machine& mm) { mm.keys.breakPending = true; };
    recorder.MouseCall(m, read);  // at 14, then 15
    hand.close = true;
    EXPECT_TRUE(recorder.CloseRequested(m));
    recorder.Signal(SIGTERM);  // asks to close
    hand.close = true;
    EXPECT_TRUE(recorder.CloseRequested(m));
    EXPECT_EQ(recorder.TimeOfDay(m), 15u);
    EXPECT_EQ(recorder.EndingAtOnce(3), 3);
  }
  std::string text = test::ReadBytes(file);
  Script script;
  std::string error;
  ASSERT_TRUE(ReadScriptText(text, script, error)) << error;
  std::vector<Event> read;
  for (const ScriptEvent& e : script.events) read.emplace_back(e.kind, e.a, e.b, e.time);
  const std::vector<Event> written = {
      {ScriptEvent::Key, 'a', 0, 0},  {ScriptEvent::ExtendedKey, 72, 0, 0},  {ScriptEvent::Key, 13, 0, 1},
      {ScriptEvent::Key, 'b', 0, 2},  {ScriptEvent::Key, 'c', 0, 3},         {ScriptEvent::Move, 21, 21, 3},
      {ScriptEvent::Press, 0, 0, 4},  {ScriptEvent::Release, 0, 0, 14},      {ScriptEvent::Break, 0, 0, 14},
      {ScriptEvent::Close, 0, 0, 15}, {ScriptEvent::Signal, SIGTERM, 0, 15},
  };
  EXPECT_EQ(read, written);
}

// Every character the prompt can be typed, written as the recording's text
// (in UTF-8, 127 as its picture), reads back as the same key.
TEST(Recorder, EveryTypedCharacterReadsBackAsItsOwnKey) {
  std::filesystem::path file = test::TempDir("recorder") / "typed.txt";
  {
    ScriptWriter writer(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), file.string(), {}, stderr,
                        0);
    for (int code = 32; code < 256; ++code) writer.Key(static_cast<uint8_t>(code));
    writer.End(0);
  }
  Script script;
  std::string error;
  ASSERT_TRUE(ReadScriptText(test::ReadBytes(file), script, error)) << error;
  std::vector<int> keys;
  for (const ScriptEvent& e : script.events)
    if (e.kind == ScriptEvent::Key) keys.push_back(e.a);
  std::vector<int> typed(224);
  std::iota(typed.begin(), typed.end(), 32);
  EXPECT_EQ(keys, typed);
}

// A person typing at the name prompt: each key arrives while the program
// waits for one, as in the window, the mouse from a script.
class TypingDevices final : public test::ForwardingDevices {
 public:
  TypingDevices(ReplayDevices& inner, std::vector<uint8_t> typed)
      : ForwardingDevices(inner, false), typed_(std::move(typed)) {}
  uint8_t ReadKey(Machine& m) override {
    if (m.keys.buffer.empty() && next_ < typed_.size()) KeyboardPush(m.keys, typed_[next_++]);
    return inner_.ReadKey(m);
  }

 private:
  std::vector<uint8_t> typed_;
  std::size_t next_ = 0;
};

// However long the typing at the prompt, its recording replays to the same
// files and status: 1,000 keys, Backspaces among them, then Enter.
TEST(Recorder, LongTypingAtThePromptReplaysToTheSameFiles) {
  std::vector<uint8_t> typed;
  for (int i = 0; i < 1000; ++i) typed.push_back(static_cast<uint8_t>(i % 10 >= 8 ? 8 : 'a' + i % 26));
  typed.push_back(13);
  test::Session mouse;
  mouse.New(4, 4).CellAt(1, 1).Click(test::Session::kSave).Click(test::Session::kYes, 1000);
  mouse.Click(test::Session::kExit);

  const std::filesystem::path live = test::TempDir("typing"), recording = live / "rec.txt";
  int status = -1;
  {
    Script script;
    std::string error;
    ASSERT_TRUE(ReadScriptText(mouse.text, script, error)) << error;
    ReplayDevices replay(script, nullptr, stderr);
    TypingDevices typing(replay, typed);
    ScriptWriter writer(open(recording.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), recording.string(), {},
                        stderr, 0);
    Recorder recorder(typing, writer);
    Machine m(recorder);
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(live);
    status = writer.End(RunProgram(m, {}));
    std::filesystem::current_path(back);
  }
  ASSERT_EQ(status, 0);
  std::vector<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(live))
    if (e.path().extension() == ".TPS") saved.push_back(e.path().filename().string());
  ASSERT_EQ(saved.size(), 1u);

  test::ReplayRun r = test::RunReplayCommand({}, test::ReadBytes(recording), {"script.txt"});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
  EXPECT_TRUE(r.err.empty()) << r.err.substr(0, 400);
  EXPECT_EQ(test::ReadBytes(r.dir / saved[0]), test::ReadBytes(live / saved[0])) << saved[0];
}

}  // namespace
}  // namespace orvex
