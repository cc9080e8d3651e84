#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <memory>

#include "backends/desktop/desktop_devices.h"
#include "machine/machine.h"
#include "script/recorder.h"
#include "script/script_writer.h"

namespace orvex {
namespace {

// What recording adds for each change the program meets: a stroke with the
// button held, the pointer on a new pixel at every read, as a minute of
// drawing gives some 9,000 times.
void BM_RecordPointerChange(benchmark::State& state) {
  ScriptWriter recorder(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null", {"-s"}, stderr);
  DesktopDevices devices;  // no window: only the machine is used
  auto m = std::make_unique<Machine>(devices);
  m->mouse.buttons = 1;
  int step = 0;
  for (auto _ : state) {
    m->mouse.x = 2 * (step % 320) + 1;
    m->mouse.y = step / 320 % 200;
    ++step;
    recorder.WritePointerChange(*m);
    recorder.Advance(2);
    recorder.Flush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordPointerChange);

// Devices whose pointer moves to a new pixel at every read, as a stroke's.
class StrokeDevices final : public Devices {
 public:
  void MouseCall(Machine& m, Registers& r) override {
    m.mouse.x = 2 * (step_ % 320) + 1;
    m.mouse.y = step_ / 320 % 200;
    ++step_;
    MouseInterrupt(m.mouse, r);
  }
  bool KeyPressed(Machine&) override { return false; }
  uint8_t ReadKey(Machine&) override { return 0; }
  void Delay(Machine&, uint32_t) override {}
  void Sound(Machine&, uint16_t) override {}
  void NoSound(Machine&) override {}
  uint32_t TimeOfDay(Machine&) override { return 0; }
  void ConsoleWrite(Machine&, std::string_view) override {}
  void ClearTextScreen(Machine&) override {}
  bool CloseRequested(Machine&) override { return false; }

 private:
  int step_ = 0;
};

// The same stroke as the program meets it through the recorder: a mouse
// read and a close test for each change, as a poll of the editor makes.
void BM_RecordPointerChangeThroughTheRecorder(benchmark::State& state) {
  ScriptWriter writer(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null", {"-s"}, stderr);
  StrokeDevices stroke;
  Recorder recorder(stroke, writer);
  auto m = std::make_unique<Machine>(recorder);
  m->mouse.buttons = 1;
  for (auto _ : state) {
    Registers r;
    r.ax = 3;
    recorder.MouseCall(*m, r);
    benchmark::DoNotOptimize(recorder.CloseRequested(*m));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordPointerChangeThroughTheRecorder);

}  // namespace
}  // namespace orvex
