#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <memory>

#include "platform/desktop/desktop_devices.h"
#include "platform/script/script_writer.h"
#include "platform/machine.h"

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
    recorder.Look(*m);
    recorder.Advance(2);
    recorder.Flush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordPointerChange);

}  // namespace
}  // namespace orvex
