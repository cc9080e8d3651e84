// Replay speed: how many virtual milliseconds the headless platform runs
// for each wall-clock millisecond, on a long script of a waiting program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "replay_runner.h"

namespace {

void BM_ReplayTitleScreenWait(benchmark::State& state) {
  const auto virtualMs = static_cast<long>(state.range(0));
  std::filesystem::path script = std::filesystem::temp_directory_path() / "orvex-bench-script.txt";
  {
    std::ofstream out(script);
    // The pointer wanders over the button while the title screen polls.
    for (long t = 0; t < virtualMs; t += 1000) out << "move " << 141 + (t / 1000) % 39 << " 170\nwait 1000\n";
    out << "click 160 175\nwait 300\nclick 262 140\n";  // GO, then EXIT
  }
  double wallMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = orvex::ReplayMain({"orvex-replay", script.string()});
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) state.SkipWithError("the replay did not end with exit 0");
  }
  state.counters["virtual_ms_per_wall_ms"] =
      static_cast<double>(virtualMs) * static_cast<double>(state.iterations()) / wallMs;
  std::filesystem::remove(script);
}
BENCHMARK(BM_ReplayTitleScreenWait)->Arg(600'000)->Unit(benchmark::kMillisecond);

}  // namespace
