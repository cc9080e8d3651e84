// Measures a desktop program from the outside, as its user would see it, on
// an X display with no window manager (bench/desktop_compare.sh runs it
// under Xvfb): the time from exec to its first pixels that are not black,
// its resident memory, the time from a pointer move to changed pixels on
// the screen and the CPU time per present while the pointer moves now and
// then (each move one present), and the presents per second while it moves
// steadily. A present is a run of damage to the window with no gap of over
// a millisecond. Idle, it counts the context switches of the program's
// threads while nothing happens: at first (orvex's title screen) and after a
// click on the title screen's GO button (orvex's editor).
//
//   orvex-desktop-probe [--rate MOVES_PER_S] [--slow-rate MOVES_PER_S]
//                       [--seconds S] [--idle-seconds S] [--first-only]
//                       -- PROGRAM [ARGS...]
//
// The steady motion runs at both rates (110 and 50 moves per second unless
// told). Prints one line of name=value pairs. The pointer moves over the middle
// of the bottom of the picture (screen pixels 144..176 x 168..182 of
// 320 x 200), where orvex's title screen keeps it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An XShm image of w x h for reading the screen.
struct Grab {
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  Grab(Display* d, int w, int h) {
    int screen = DefaultScreen(d);
    image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr, &shm, w, h);
    shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);
  }
  bool Read(Display* d, int x, int y) { return XShmGetImage(d, DefaultRootWindow(d), image, x, y, AllPlanes) != 0; }
  bool AnyLit() const {
    for (int y = 0; y < image->height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < image->width; ++x)
        if ((row[x] & 0xFFFFFFu) != 0) return true;
    }
    return false;
  }
  std::vector<char> Copy() const { return {image->data, image->data + image->bytes_per_line * image->height}; }
  bool Same(const std::vector<char>& other) const { return std::memcmp(other.data(), image->data, other.size()) == 0; }
};

// CPU time of every thread of the process, in ns.
double CpuNs(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

// Context switches of every thread of the process, whatever their cause.
long Switches(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line))
      if (line.find("ctxt_switches:") != std::string::npos) total += std::atol(line.c_str() + line.find(':') + 1);
  }
  return total;
}

long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// The biggest mapped window on the root: the program's, there being no
// window manager.
Window FindWindow(Display* d, XWindowAttributes& found) {
  Window root = 0, parent = 0, *children = nullptr, best = 0;
  unsigned n = 0;
  long bestArea = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) == 0) return 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) == 0 || a.map_state != IsViewable) continue;
    if (long area = long(a.width) * a.height; area > bestArea) {
      bestArea = area;
      best = children[i];
      found = a;
    }
  }
  if (children != nullptr) XFree(children);
  return best;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double rate = 110, slowRate = 50, seconds = 3, idleSeconds = 10;
  bool firstOnly = false;
  int first = 1;
  for (; first < argc; ++first) {
    std::string a = argv[first];
    if (a == "--") {
      ++first;
      break;
    }
    if (a == "--rate" && first + 1 < argc) rate = std::atof(argv[++first]);
    if (a == "--slow-rate" && first + 1 < argc) slowRate = std::atof(argv[++first]);
    if (a == "--seconds" && first + 1 < argc) seconds = std::atof(argv[++first]);
    if (a == "--idle-seconds" && first + 1 < argc) idleSeconds = std::atof(argv[++first]);
    if (a == "--first-only") firstOnly = true;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--rate N] [--slow-rate N] [--seconds S] [--first-only] -- PROGRAM [ARGS...]\n",
                 argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  for (int tries = 0; d == nullptr && tries < 50; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d = XOpenDisplay(nullptr);
  }
  if (d == nullptr || !XShmQueryExtension(d)) {
    std::fprintf(stderr, "desktop-probe: no X display with MIT-SHM\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
    std::fprintf(stderr, "desktop-probe: the X display has no DAMAGE extension\n");
    return 2;
  }
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  Grab screen(d, sw, sh);
  if (!screen.Read(d, 0, 0) || screen.AnyLit()) {
    std::fprintf(stderr, "desktop-probe: the screen must start black (Xvfb -br)\n");
    return 2;
  }
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, sw / 2, sh / 2);
  XSync(d, False);

  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  double firstMs = -1;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (screen.Read(d, 0, 0) && screen.AnyLit()) {
      firstMs = Ms(Clock::now() - start);
      break;
    }
  }
  auto stop = [&](int status) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return status;
  };
  if (firstMs < 0) {
    std::fprintf(stderr, "desktop-probe: nothing appeared\n");
    return stop(1);
  }
  if (firstOnly) {
    std::printf("first_ms=%.1f\n", firstMs);
    return stop(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  XWindowAttributes wa{};
  Window w = FindWindow(d, wa);
  if (w == 0) {
    std::fprintf(stderr, "desktop-probe: no window\n");
    return stop(1);
  }
  // The picture's 4:3 rectangle in the window, and a screen pixel's centre
  // on the root.
  int pw = wa.width, ph = wa.height;
  if (pw * 3 >= ph * 4)
    pw = ph * 4 / 3;
  else
    ph = pw * 3 / 4;
  const int px0 = wa.x + (wa.width - pw) / 2, py0 = wa.y + (wa.height - ph) / 2;
  auto rootX = [&](int px) { return px0 + (2 * px + 1) * pw / 640; };
  auto rootY = [&](int py) { return py0 + (2 * py + 1) * ph / 400; };
  auto idle = [&]() {
    long before = Switches(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    return Switches(pid) - before;
  };
  const long idleTitle = idle();
  auto spot = [](int i) { return std::pair<int, int>{144 + (i * 4) % 32, 168 + (i * 3) % 14}; };
  auto warp = [&](int i) {
    auto [px, py] = spot(i);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rootX(px), rootY(py));
    XFlush(d);
  };

  Damage damage = XDamageCreate(d, w, XDamageReportRawRectangles);
  XSync(d, False);
  // Presents: runs of damage with no gap of over a millisecond between them.
  long presents = 0;
  Time lastDamage = 0;
  auto drain = [&]() {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      Time t = reinterpret_cast<XDamageNotifyEvent&>(e).timestamp;
      if (presents == 0 || t > lastDamage + 1) ++presents;
      lastDamage = t;
    }
  };
  warp(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  drain();

  // Moves now and then: one present each.
  const int x0 = rootX(140), y0 = rootY(164), bw = rootX(196) - x0, bh = rootY(200) - y0;
  Grab box(d, std::min(bw, sw - x0), std::min(bh, sh - y0));
  std::vector<double> latencies;
  presents = 0;
  double cpu0 = CpuNs(pid);
  const int samples = 60;
  for (int i = 1; i <= samples; ++i) {
    box.Read(d, x0, y0);
    std::vector<char> before = box.Copy();
    Clock::time_point moved = Clock::now();
    warp(i);
    while (Clock::now() - moved < std::chrono::milliseconds(500)) {
      box.Read(d, x0, y0);
      if (!box.Same(before)) {
        latencies.push_back(Ms(Clock::now() - moved));
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drain();
  }
  double cpuPerPresent = presents > 0 ? (CpuNs(pid) - cpu0) / 1e6 / double(presents) : -1;
  long quietPresents = presents;

  // Steady motion: presents per second and CPU time per second.
  auto steady = [&](double movesPerS, double& cpuMsPerS) {
    presents = 0;
    const double cpuStart = CpuNs(pid);
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / movesPerS));
    const int moves = static_cast<int>(movesPerS * seconds);
    Clock::time_point next = Clock::now();
    for (int i = 0; i < moves; ++i) {
      warp(i + 7);
      next += step;
      while (Clock::now() < next) {
        drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    drain();
    cpuMsPerS = (CpuNs(pid) - cpuStart) / 1e6 / seconds;
    return double(presents) / seconds;
  };
  double movingCpu = 0, slowCpu = 0;
  const double presentsPerS = steady(rate, movingCpu);
  const double slowPresentsPerS = steady(slowRate, slowCpu);
  const long rss = StatusKb(pid, "VmRSS:"), peak = StatusKb(pid, "VmHWM:");

  // GO, then the editor as it waits for the first command.
  long idleEditor = -1;
  if (XTestQueryExtension(d, &damageError, &damageError, &damageError, &damageError)) {
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rootX(159), rootY(174));
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    idleEditor = idle();
  }

  std::printf(
      "window=%dx%d first_ms=%.1f rss_kb=%ld peak_kb=%ld latency_ms=%.2f latency_samples=%zu "
      "cpu_per_present_ms=%.3f quiet_presents=%ld presents_per_s=%.1f moving_cpu_ms_per_s=%.1f "
      "slow_presents_per_s=%.1f idle_title_switches=%ld idle_editor_switches=%ld\n",
      wa.width, wa.height, firstMs, rss, peak, Median(latencies), latencies.size(), cpuPerPresent, quietPresents,
      presentsPerS, movingCpu, slowPresentsPerS, idleTitle, idleEditor);
  XDamageDestroy(d, damage);
  return stop(0);
}
