// Replay speed: how many virtual milliseconds orvex-replay runs for each
// millisecond of CPU, script reading included, on two long sessions: two
// minutes of idle editing and two minutes of random DRAW drags on a 60 x 40
// sprite. Each runs in this process (ReplayMain) and as its own process,
// there with the start of a process taken out: the CPU of a run on an
// empty script is subtracted. On a quiet machine and with one more core
// kept busy. The virtual time is the one a logged run gives at its exit.
// The start-up itself is measured beside that of a trivial C++ program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/replay/replay_devices.h"
#include "machine/machine.h"
#include "replay_runner.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "shell/startup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Past the title screen, NEW, and the size picker taken as it opens: an
// empty 60 x 40 sprite with cells of 4 pixels from (2, 35), tool DRAW.
const char* const kNewSprite =
    "wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\npress left\nwait 50\nrelease left\nwait 600\n";
constexpr int kSessionMs = 120'000;

// A small fixed generator, so every run replays the same session.
struct Random {
  uint32_t state;
  int Below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

std::string Cell(Random& random) {
  return std::to_string(4 * random.Below(60) + 4) + " " + std::to_string(4 * random.Below(40) + 37);
}

// The pointer rests over the canvas, moved once a second, no button down.
std::string IdleEditing() {
  Random random{2};
  std::ostringstream s;
  s << kNewSprite;
  for (int t = 0; t < kSessionMs; t += 1000) s << "move " << Cell(random) << "\nwait 1000\n";
  s << "click 262 140\nwait 300\n";  // EXIT: nothing changed, no question
  return s.str();
}

// One-second drags, a move every 10 ms to a random cell, each in a new
// colour picked from the strip first.
std::string DrawDrags() {
  Random random{1};
  std::ostringstream s;
  s << kNewSprite;
  for (int t = 0; t < kSessionMs; t += 1020) {
    s << "click " << 15 * random.Below(16) + 10 << " 23\nwait 5\n";
    s << "move " << Cell(random) << "\npress left\n";
    for (int k = 0; k < 100; ++k) s << "wait 10\nmove " << Cell(random) << "\n";
    s << "wait 10\nrelease left\nwait 5\n";
  }
  s << "click 262 140\nwait 300\nclick 298 120\nwait 300\n";  // EXIT, "No" to saving
  return s.str();
}

struct Session {
  fs::path dir, script, log;
};

Session WriteSession(const char* name, const std::string& text) {
  Session s;
  s.dir = fs::temp_directory_path() / ("orvex-bench-" + std::to_string(::getpid()));
  fs::create_directories(s.dir);
  s.script = s.dir / (std::string(name) + ".txt");
  s.log = s.dir / (std::string(name) + ".log");
  std::ofstream(s.script) << text;
  return s;
}

// The virtual time of the run's end, from the last line of its log
// ("<T> exit 0"); 0 when the run did not end that way.
double VirtualEnd(const fs::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  std::istringstream words(last);
  double t = 0;
  std::string what, code;
  if (!(words >> t >> what >> code) || what != "exit" || code != "0") return 0;
  return t;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// CPU ms of one run in this process, -1 unless it exits 0. With `log`,
// the run writes its log, which gives the session's virtual length.
double RunHere(const Session& s, bool log = false) {
  std::vector<std::string> args = {"orvex-replay", s.script.string()};
  if (log) args = {"orvex-replay", "--log", s.log.string(), s.script.string()};
  double start = ThreadCpuMs();
  int status = orvex::ReplayMain(args);
  double used = ThreadCpuMs() - start;
  return status == 0 ? used : -1;
}

// CPU ms (user and system) of one run of a program, -1 unless it exits
// with `expected`.
double Spawn(std::vector<char*> argv, int expected = 0) {
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expected) return -1;
  return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

// One run of the real executable; an empty script ends at once with the
// program still running, status 124.
double RunProcess(const Session& s, int expected = 0) {
  std::string script = s.script.string();
  return Spawn({const_cast<char*>(ORVEX_REPLAY_PATH), script.data()}, expected);
}

constexpr int kScriptEndedEarly = 124;

// The start of the process: exec, loading, the program up to its first
// poll, and the end of the script.
Session EmptyScript() { return WriteSession("empty", ""); }

// One more core kept busy for as long as it lives.
class BusyCore {
 public:
  explicit BusyCore(bool on) {
    if (on)
      spinner_ = std::thread([this] {
        volatile uint64_t n = 0;
        while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
      });
  }
  ~BusyCore() {
    stop_ = true;
    if (spinner_.joinable()) spinner_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread spinner_;
};

// Arguments: the session (0 idle editing, 1 DRAW drags), how it runs (0 in
// this process, 1 as its own process, less a run on an empty script), and
// whether another core is busy.
void BM_ReplaySpeed(benchmark::State& state) {
  bool drags = state.range(0) == 1, process = state.range(1) == 1, busy = state.range(2) == 1;
  Session s = drags ? WriteSession("drags", DrawDrags()) : WriteSession("idle", IdleEditing());
  Session empty = EmptyScript();
  // The session's length, from one run's log; the timed runs write none,
  // since writing a file costs the file system's time, not the replay's
  // (creating the log adds about 0.3 ms here, cutting short an old one on
  // ext4 up to 1 ms).
  double end = RunHere(s, true) < 0 ? 0 : VirtualEnd(s.log);
  if (end == 0) state.SkipWithError("the replay did not end with exit 0");
  BusyCore core(busy);
  std::vector<double> runs, starts;
  for (auto _ : state) {
    double used = process ? RunProcess(s) : RunHere(s);
    double start = process ? RunProcess(empty, kScriptEndedEarly) : 0;
    if (used < 0 || start < 0) {
      state.SkipWithError("the replay did not end as its script says");
      break;
    }
    runs.push_back(used);
    starts.push_back(start);
  }
  // The start of a process varies by more than the idle session's own
  // cost, and now and then by far more: the medians keep those spikes out.
  double cpuMs = process ? Median(runs) - Median(starts) : Mean(runs);
  state.SetLabel(std::string(drags ? "DRAW drags" : "idle editing") +
                 (process ? ", own process, less its start" : ", in process") + (busy ? ", another core busy" : ""));
  state.counters["virtual_ms_per_cpu_ms"] = cpuMs > 0 ? end / cpuMs : 0;
  state.counters["cpu_ms_per_run"] = cpuMs;
  if (process) state.counters["start_cpu_ms"] = Median(starts);
  fs::remove_all(s.dir);
}
BENCHMARK(BM_ReplaySpeed)
    ->ArgsProduct({{0, 1}, {0}, {0, 1}})
    ->ArgNames({"drags", "process", "busy"})
    ->Unit(benchmark::kMillisecond);
// Many runs, for the medians.
BENCHMARK(BM_ReplaySpeed)
    ->ArgsProduct({{0, 1}, {1}, {0, 1}})
    ->ArgNames({"drags", "process", "busy"})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// The start of orvex-replay (argument 0: a run on an empty script) beside
// that of a trivial dynamically linked C++ program (1).
void BM_ReplayStartUp(benchmark::State& state) {
  bool trivial = state.range(0) == 1;
  Session empty = EmptyScript();
  double cpuMs = 0;
  for (auto _ : state) {
    double used =
        trivial ? Spawn({const_cast<char*>(ORVEX_TRIVIAL_PROGRAM_PATH)}) : RunProcess(empty, kScriptEndedEarly);
    if (used < 0) {
      state.SkipWithError("the program did not end as expected");
      break;
    }
    cpuMs += used;
  }
  state.SetLabel(trivial ? "a trivial C++ program" : "orvex-replay, empty script");
  state.counters["cpu_ms_per_run"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
  fs::remove_all(empty.dir);
}
BENCHMARK(BM_ReplayStartUp)->Arg(0)->Arg(1)->ArgName("trivial")->Unit(benchmark::kMillisecond);

// What starting any program costs here: the floor under the start-up
// figures above.
void BM_ReplayExecFloor(benchmark::State& state) {
  double cpuMs = 0;
  for (auto _ : state) {
    double used = Spawn({const_cast<char*>("/bin/true")});
    if (used < 0) {
      state.SkipWithError("/bin/true did not run");
      break;
    }
    cpuMs += used;
  }
  state.SetLabel("/bin/true, own process");
  state.counters["cpu_ms_per_run"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplayExecFloor)->Unit(benchmark::kMillisecond);

// The drag session in two parts: reading its script (24,000 lines) as the
// runner does, checked whole and then read again in pieces, and the
// program's run on the script read beforehand.
void BM_ReplayDragsScript(benchmark::State& state) {
  Session s = WriteSession("drags", DrawDrags());
  for (auto _ : state) {
    orvex::ScriptReader reader;
    orvex::Script script;
    std::string error;
    if (!reader.Open(s.script.string(), error) || !reader.Check(script, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    std::size_t events = 0;
    for (std::size_t n; (n = reader.Refill().size()) != 0;) events += n;
    benchmark::DoNotOptimize(events);
  }
  fs::remove_all(s.dir);
}
BENCHMARK(BM_ReplayDragsScript)->Unit(benchmark::kMillisecond);

void BM_ReplayDragsProgram(benchmark::State& state) {
  orvex::Script script;
  std::string error;
  if (!orvex::ReadScriptText(DrawDrags(), script, error)) state.SkipWithError(error.c_str());
  double cpuMs = 0, virtualMs = 0;
  for (auto _ : state) {
    orvex::ReplayDevices devices(script, nullptr, stdout);
    orvex::Machine machine(devices);
    double start = ThreadCpuMs();
    int status = orvex::RunProgram(machine, {});
    cpuMs += ThreadCpuMs() - start;
    virtualMs += static_cast<double>(devices.now());
    if (status != 0) state.SkipWithError("the program did not end with exit 0");
  }
  state.counters["virtual_ms_per_cpu_ms"] = cpuMs > 0 ? virtualMs / cpuMs : 0;
}
BENCHMARK(BM_ReplayDragsProgram)->Unit(benchmark::kMillisecond);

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

// A film of the title screen left still for the argument's milliseconds:
// the replay passes the stretch at once, and the film holds it in frames
// of the longest delay, one for each 655.35 s (2^40 ms, the longest film,
// some 1.7 million).
void BM_ReplayFilmOfAStillStretch(benchmark::State& state) {
  Session s = WriteSession("still", "wait " + std::to_string(state.range(0)) + "\n");
  const fs::path film = s.dir / "still.gif";
  double wallMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = orvex::ReplayMain({"orvex-replay", "--film", film.string(), s.script.string()});
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 124) state.SkipWithError("the replay did not end with the script");
  }
  std::error_code ec;
  state.counters["film_bytes"] = static_cast<double>(fs::file_size(film, ec));
  state.counters["wall_ms_per_run"] = wallMs / static_cast<double>(state.iterations());
  fs::remove_all(s.dir);
}
BENCHMARK(BM_ReplayFilmOfAStillStretch)
    ->Arg(1'000'000'000)
    ->Arg(int64_t{1} << 40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
