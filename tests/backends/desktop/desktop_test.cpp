#include <SDL_keycode.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "backends/desktop/keymap.h"
#include "backends/desktop/outside_end.h"
#include "backends/desktop/scaler.h"
#include "files/files_harness.h"
#include "machine/outside_request.h"
#include "machine/palette.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "script/script_words.h"
#include "script/script_writer.h"
#include "support/closed_pipe_run.h"
#include "support/desktop_session.h"
#include "support/replay_harness.h"
#include "system/version.h"

namespace orvex {
namespace {

TEST(DesktopScaler, PictureIsTheLargestCentred4By3RectangleAndSharpSteps) {
  struct Case {
    int w, h;
    Rect image;
    int kx, ky;
  };
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}, 4, 4},      // exact 4:3
      {1280, 1024, {0, 32, 1280, 960}, 4, 4},    // bars above and below
      {1920, 1080, {240, 0, 1440, 1080}, 4, 5},  // bars left and right
      {1000, 700, {33, 0, 933, 700}, 2, 3},
      {800, 1000, {0, 200, 800, 600}, 2, 3},
      {320, 240, {0, 0, 320, 240}, 1, 1},
      {200, 100, {33, 0, 133, 100}, 1, 1},  // smaller than the screen: never below 1
  };
  for (const Case& c : cases) {
    Layout l = MakeLayout(c.w, c.h);
    EXPECT_EQ(l.image, c.image) << c.w << "x" << c.h;
    EXPECT_EQ(l.kx, c.kx) << c.w << "x" << c.h;
    EXPECT_EQ(l.ky, c.ky) << c.w << "x" << c.h;
  }
}

TEST(DesktopScaler, FirstWindowIsTheLargestWholeMultipleThatFits) {
  struct Case {
    int usableW, usableH;
    Size window;
  };
  const Case cases[] = {
      {1280, 1024, {1280, 960}},  {1920, 1040, {1280, 960}}, {2560, 1400, {1600, 1200}},
      {3840, 2100, {2560, 1920}}, {800, 600, {640, 480}},    {300, 200, {266, 200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InitialWindowSize(c.usableW, c.usableH), c.window) << c.usableW << "x" << c.usableH;
}

TEST(DesktopScaler, PointerMapsThroughBarsAndScalingToClampedPixels) {
  struct Case {
    int windowW, windowH, outputW, outputH;
    int x, y;
    ScreenPoint pixel;
  };
  const Case cases[] = {
      {1280, 1024, 1280, 1024, 0, 32, {0, 0, true}},          // top left of the picture
      {1280, 1024, 1280, 1024, 1279, 991, {319, 199, true}},  // bottom right
      {1280, 1024, 1280, 1024, 3, 36, {0, 0, true}},          // pixels are 4 wide, 4.8 tall
      {1280, 1024, 1280, 1024, 4, 37, {1, 1, true}},
      {1280, 1024, 1280, 1024, 640, 0, {160, 0, false}},       // the bar above
      {1280, 1024, 1280, 1024, 640, 1023, {160, 199, false}},  // the bar below
      {1280, 1024, 1280, 1024, -5, -5, {0, 0, false}},         // outside the window
      {1000, 700, 1000, 700, 32, 350, {0, 100, false}},        // left bar
      {1000, 700, 1000, 700, 33, 350, {0, 100, true}},
      {1000, 700, 1000, 700, 965, 699, {319, 199, true}},
      {1000, 700, 1000, 700, 966, 699, {319, 199, false}},  // right bar
      {640, 512, 1280, 1024, 320, 256, {160, 100, true}},   // high-density display
  };
  for (const Case& c : cases) {
    Layout l = MakeLayout(c.windowW, c.windowH, c.outputW, c.outputH);
    EXPECT_EQ(WindowToScreen(l, c.x, c.y), c.pixel) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
  }
}

TEST(DesktopScaler, WarpTargetMapsBackToTheSamePixel) {
  struct Case {
    int windowW, windowH, outputW, outputH;
  };
  const Case cases[] = {{1280, 1024, 1280, 1024},
                        {1000, 700, 1000, 700},
                        {321, 241, 321, 241},
                        {1920, 1080, 1920, 1080},
                        {640, 512, 1280, 1024}};
  for (const Case& c : cases) {
    Layout l = MakeLayout(c.windowW, c.windowH, c.outputW, c.outputH);
    int wrong = 0;
    for (int py = 0; py < kScreenHeight; ++py) {
      for (int px = 0; px < kScreenWidth; ++px) {
        WindowPoint w = ScreenToWindow(l, px, py);
        if (WindowToScreen(l, w.x, w.y) != ScreenPoint{px, py, true}) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.windowW << "x" << c.windowH;
  }
}

TEST(DesktopScaler, EnlargeRepeatsEachPixelInItsPaletteColour) {
  std::array<Rgb, 256> palette{};
  palette[1] = {0x12, 0x34, 0x56};
  palette[2] = {0xFF, 0x00, 0x80};
  ScreenImage image{};
  image[0] = 1;                                                   // top left
  image[1] = 2;                                                   // its right neighbour
  image[kScreenWidth * kScreenHeight - 1] = 2;                    // bottom right
  const int kx = 3, ky = 2, pitchPixels = kScreenWidth * kx + 4;  // rows with padding
  std::vector<uint32_t> out(static_cast<std::size_t>(pitchPixels * kScreenHeight * ky), 0xDEADBEEF);
  Enlarge(image, ToXrgb(palette), kx, ky, out.data(), pitchPixels * 4);
  auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * pitchPixels + x)]; };

  const uint32_t black = 0xFF000000, first = 0xFF123456, second = 0xFFFF0080;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(at(x, y), first) << x << "," << y;
    for (int x = 3; x < 6; ++x) EXPECT_EQ(at(x, y), second) << x << "," << y;
    EXPECT_EQ(at(6, y), black);
  }
  EXPECT_EQ(at(0, 2), black);
  EXPECT_EQ(at(959, 399), second);
  EXPECT_EQ(at(957, 398), second);
  EXPECT_EQ(at(956, 399), black);
  EXPECT_EQ(at(960, 0), 0xDEADBEEF);  // the padding stays as it was
}

TEST(DesktopScaler, SmoothStepLeavesWholeMultiplesAsTheyAre) {
  std::array<Rgb, 256> rgb{};
  for (int i = 0; i < 256; ++i) rgb[static_cast<std::size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  const Palette32 palette = ToXrgb(rgb);
  ScreenImage image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 / 7);
  const int factors[][2] = {{1, 1}, {2, 2}, {4, 4}, {3, 5}};
  for (const auto& f : factors) {
    const int w = kScreenWidth * f[0], h = kScreenHeight * f[1];
    std::vector<uint32_t> enlarged(static_cast<std::size_t>(w * h)), scaled(enlarged.size());
    Enlarge(image, palette, f[0], f[1], enlarged.data(), w * 4);
    SharpScaler scaler;
    scaler.Configure(f[0], f[1], w, h);
    scaler.Scale(image, palette, scaled.data(), w * 4);
    EXPECT_EQ(scaled, enlarged) << w << "x" << h;
  }
}

TEST(DesktopScaler, SmoothStepSoftensOnlyThePixelEdges) {
  std::array<Rgb, 256> rgb{};
  rgb[1] = {0, 0, 0};
  rgb[2] = {255, 255, 255};
  const Palette32 palette = ToXrgb(rgb);
  struct Case {
    int w, h;
  };
  const Case cases[] = {{1280, 960}, {933, 700}, {1440, 1080}, {320, 240}, {2000, 1500}};
  for (const Case& c : cases) {
    Layout l = MakeLayout(c.w, c.h);
    SharpScaler scaler;
    scaler.Configure(l.kx, l.ky, c.w, c.h);
    std::vector<uint32_t> out(static_cast<std::size_t>(c.w * c.h));
    // Count, across one edge between a black and a white half, the black,
    // the white and the mixed output pixels.
    auto count = [&](bool across, int& black, int& white, int& mixed) {
      ScreenImage image{};
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          image[static_cast<std::size_t>(y * kScreenWidth + x)] = (across ? x < 160 : y < 100) ? 1 : 2;
      scaler.Scale(image, palette, out.data(), c.w * 4);
      black = white = mixed = 0;
      int n = across ? c.w : c.h;
      for (int i = 0; i < n; ++i) {
        uint32_t p = out[static_cast<std::size_t>(across ? i : i * c.w)];
        (p == palette[1] ? black : p == palette[2] ? white : mixed)++;
      }
    };
    for (bool across : {true, false}) {
      int black = 0, white = 0, mixed = 0;
      count(across, black, white, mixed);
      int n = across ? c.w : c.h;
      EXPECT_LE(mixed, 2) << c.w << "x" << c.h << (across ? " across" : " down");
      EXPECT_GE(black, n / 2 - 2) << c.w << "x" << c.h;
      EXPECT_GE(white, n / 2 - 2) << c.w << "x" << c.h;
    }
  }
}

TEST(DesktopKeymap, KeysGiveThePcCodes) {
  using K = KeyAction;
  const KeyMods none{}, ctrl{false, true}, shift{true}, leftAlt{false, false, true},
      rightAlt{false, false, false, true}, altGr{false, true, false, true}, numLock{false, false, false, false, true};
  struct Case {
    const char* name;
    int keycode, scancode;
    KeyMods mods;
    KeyAction action;
  };
  const Case cases[] = {
      {"a types text", SDLK_a, SDL_SCANCODE_A, none, {}},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, ctrl, {K::Code, 1, true}},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, ctrl, {K::Code, 26, true}},
      {"Ctrl+C is no break", SDLK_c, SDL_SCANCODE_C, ctrl, {K::Code, 3, true}},
      {"Ctrl+1 gives nothing", SDLK_1, SDL_SCANCODE_1, ctrl, {K::None, 0, true}},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, none, {K::Code, 13, true}},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, none, {K::Code, 13, true}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, none, {K::Code, 8, true}},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, none, {K::Code, 27, true}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, none, {K::Code, 9, true}},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, shift, {K::Extended, 15, true}},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, none, {K::Extended, 72, true}},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, none, {K::Extended, 80, true}},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, none, {K::Extended, 75, true}},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, none, {K::Extended, 77, true}},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, none, {K::Extended, 71, true}},
      {"End", SDLK_END, SDL_SCANCODE_END, none, {K::Extended, 79, true}},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, none, {K::Extended, 73, true}},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, none, {K::Extended, 81, true}},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, none, {K::Extended, 82, true}},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, none, {K::Extended, 83, true}},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, none, {K::Extended, 59, true}},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, none, {K::Extended, 68, true}},
      {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, shift, {K::Extended, 84, true}},
      {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, ctrl, {K::Extended, 115, true}},
      {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, none, {K::Extended, 72, true}},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, none, {K::Extended, 83, true}},
      {"keypad 8 with Num Lock types", SDLK_KP_8, SDL_SCANCODE_KP_8, numLock, {}},
      {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, ctrl, {K::Break, 0, true}},
      {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, none, {}},
      {"Ctrl+Scroll Lock is no break", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, ctrl, {K::None, 0, true}},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, leftAlt, {K::FullScreen, 0, true}},
      {"right Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, rightAlt, {K::FullScreen, 0, true}},
      {"Alt+A", SDLK_a, SDL_SCANCODE_A, leftAlt, {K::Extended, 30, true}},
      {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, leftAlt, {K::Extended, 16, true}},
      {"AltGr+Q types text", SDLK_q, SDL_SCANCODE_Q, rightAlt, {}},
      {"AltGr as Ctrl+Alt types text", SDLK_q, SDL_SCANCODE_Q, altGr, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MapKeyDown(c.keycode, c.scancode, c.mods), c.action) << c.name;
}

// A fresh directory for one desktop session.
std::filesystem::path SessionDir(const std::string& name) { return test::TempDir("desktop-" + name); }

// Removed unless ORVEX_KEEP_TEST_DIRS is set, as the replay runs' are.
void RemoveSessionDir(const std::filesystem::path& dir) {
  if (std::getenv("ORVEX_KEEP_TEST_DIRS") == nullptr) std::filesystem::remove_all(dir);
}

// A session directory removed however the test leaves its scope.
struct SessionDirRemoved {
  std::filesystem::path dir;
  ~SessionDirRemoved() { RemoveSessionDir(dir); }
};

// The sprite pixels that LOAD shows of a sprite file, through the replay.
std::vector<int> LoadedPixels(const std::string& name, const std::string& bytes, int w, int h) {
  test::Session s;
  s.Click(test::Session::kLoad, 700).TypeName(name.substr(0, name.find('.'))).Shot("loaded");
  test::ReplayRun run = test::RunReplayWith({{name, bytes}}, s.text + "wait 100\n");
  EXPECT_EQ(test::Beeps(run.log), (std::vector<int>{1010, 1210})) << run.err;
  return test::ExpectCanvas(test::ReadShot(run.dir / "loaded.png"), w, h, name);
}

TEST(DesktopEnd, OutsideEndKeepsTheChangedSpriteInAFileLoadReads) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  enum Ending { Signals, DisplayGone };
  struct Case {
    const char* name;
    Ending ending;
    std::vector<int> signals;
    bool draw;
    int status;
    const char* kept;  // the recovery file, or none
  };
  const Case cases[] = {
      {"hangup", Signals, {SIGHUP}, true, 128 + SIGHUP, "RECOVER2.TPS"},
      {"interrupt twice", Signals, {SIGINT, SIGINT}, true, 128 + SIGINT, "RECOVER1.TPS"},
      {"terminate twice", Signals, {SIGTERM, SIGTERM}, true, 128 + SIGTERM, "RECOVER1.TPS"},
      {"display gone", DisplayGone, {}, true, 128 + SIGHUP, "RECOVER1.TPS"},
      {"terminate, nothing changed", Signals, {SIGTERM}, false, 0, nullptr},
  };
  const int w = 12, h = 8;  // cells of 20 pixels
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir(std::to_string(&c - cases));
    // A recovery file already there is never replaced.
    const std::string earlier = test::SpriteBytes(2, 2, test::BlockSize(2, 2), [](int, int) { return 7; });
    if (c.kept != nullptr && std::string(c.kept) == "RECOVER2.TPS")
      std::ofstream(dir / "RECOVER1.TPS", std::ios::binary) << earlier;
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::DesktopSession run(display, dir, {"-s"});
    ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
    run.Click(160, 175, 1000);
    run.Click(299, 153, 1200);
    run.Click(30 + 3 * w, 55 + 3 * h, 1000);
    if (c.draw) {
      run.Click(2 + 1 * 20 + 10, 35 + 1 * 20 + 10, 400);
      run.Click(2 + 3 * 20 + 10, 35 + 2 * 20 + 10, 400);
    }
    if (c.ending == DisplayGone) display.Kill();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
      run.Signal(c.signals[i]);
      // The first SIGINT or SIGTERM asks: the program is still there.
      if (i + 1 < c.signals.size()) {
        run.Settle(700);
        EXPECT_TRUE(run.Running()) << "ended at the first signal";
      }
    }
    EXPECT_EQ(run.Wait(), c.status) << run.Errors();
    if (c.kept == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(dir / "RECOVER1.TPS"));
      EXPECT_EQ(run.Errors(), "");
      RemoveSessionDir(dir);
      continue;
    }
    EXPECT_NE(run.Errors().find("the changed sprite is kept in " + (dir / c.kept).string()), std::string::npos)
        << run.Errors();
    std::string kept = test::ReadBytes(dir / c.kept);
    ASSERT_EQ(kept.size(), test::BlockSize(w, h));
    std::vector<int> pixels = LoadedPixels(c.kept, kept, w, h);
    std::vector<int> drawn(w * h, 0);
    drawn[1 * w + 1] = drawn[2 * w + 3] = 15;
    EXPECT_EQ(pixels, drawn);
    if (std::string(c.kept) == "RECOVER2.TPS") {
      EXPECT_EQ(test::ReadBytes(dir / "RECOVER1.TPS"), earlier);
    }
    RemoveSessionDir(dir);
  }
}

// The watch of the end signals in a process of its own, as the program's
// thread would use it: `program` gets the watch and the number of times it
// was woken, and returns the exit status. The signals are sent from outside,
// `gapMs` apart, once the watch is armed.
struct WatchedEnd {
  int status = -1;  // 128 + the signal for a process a signal ended
  std::string errors, kept;
};
WatchedEnd RunWatched(const std::filesystem::path& dir, bool ignoreHangups, bool arm, const std::vector<int>& signals,
                      int gapMs, int (*program)(OutsideEnd&, std::atomic<int>&, const std::filesystem::path&)) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
    if (ignoreHangups) std::signal(SIGHUP, SIG_IGN);
    std::atomic<int> woken{0};
    {
      OutsideEnd end;
      if (arm)
        end.Arm([&woken] { ++woken; },
                [dir](std::span<const int> untaken, int status) {
                  std::ofstream kept(dir / "kept.txt", std::ios::app);
                  kept << "ended after";
                  for (int signal : untaken) kept << " " << SignalWord(signal);
                  kept << ", " << status << "\n";
                  return status;
                });
      end.SetCopyForUnanswered([dir] {
        std::ofstream(dir / "kept.txt", std::ios::app) << "copy\n";
        return std::string("the copy is kept");
      });
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(120);
      _exit(program(end, woken, dir));
    }
  }
  close(ready[1]);
  char c = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    kill(child, signals[i]);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  WatchedEnd w;
  w.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  w.errors = test::ReadBytes(dir / "stderr.txt");
  if (std::filesystem::exists(dir / "kept.txt")) w.kept = test::ReadBytes(dir / "kept.txt");
  return w;
}

// A program's thread that takes the request, keeps slowly, and ends.
int Answers(OutsideEnd& end, std::atomic<int>& woken, const std::filesystem::path& dir) {
  while (end.EndSignal() == 0) {
    if (end.PopCloseSignal()) std::ofstream(dir / "kept.txt", std::ios::app) << "close\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!end.BeginKeeping()) return 121;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // signals go on meanwhile
  std::ofstream(dir / "kept.txt", std::ios::app) << "kept after " << woken.load() << " wake-ups\n";
  return StatusOfSignal(end.EndSignal());
}

// One that never answers.
int Hangs(OutsideEnd&, std::atomic<int>&, const std::filesystem::path&) {
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 122;
}

// One that waits a second, and ends by itself.
int Idles(OutsideEnd&, std::atomic<int>&, const std::filesystem::path&) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return 0;
}

TEST(DesktopEnd, TheWatchOfTheSignalsWaitsForWhatIsKeptAndEndsAProgramThatDoesNotAnswer) {
  struct Case {
    const char* name;
    bool ignoreHangups, arm;
    std::vector<int> signals;
    int (*program)(OutsideEnd&, std::atomic<int>&, const std::filesystem::path&);
    int status;
    std::string kept, error;
  };
  const Case cases[] = {
      {"a burst of hangups waits for the keeping",
       false,
       true,
       {SIGHUP, SIGHUP, SIGHUP, SIGTERM},
       Answers,
       128 + SIGHUP,
       "kept after 1 wake-ups\n",
       ""},
      {"a terminate asks to close, the next ends",
       false,
       true,
       {SIGTERM, SIGTERM, SIGINT},
       Answers,
       128 + SIGTERM,
       "close\nkept after 2 wake-ups\n",
       ""},
      // The close the first interrupt asks for is never taken either.
      {"a program that does not answer",
       false,
       true,
       {SIGINT, SIGINT, SIGINT, SIGHUP},
       Hangs,
       128 + SIGINT,
       "copy\nended after int int, 130\n",
       "orvex: the program does not answer; ended from outside\n"
       "orvex: the copy is kept (as it was when the program last waited)\n"},
      {"no window: as always", false, false, {SIGHUP}, Hangs, 128 + SIGHUP, "", ""},
      {"a hangup ignored from the start", true, true, {SIGHUP, SIGHUP}, Idles, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir("watch-" + std::to_string(&c - cases));
    WatchedEnd w = RunWatched(dir, c.ignoreHangups, c.arm, c.signals, 5, c.program);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.kept, c.kept);
    EXPECT_EQ(w.errors, c.error);
    RemoveSessionDir(dir);
  }
}

// Draws one white cell, (1, 1), into a new 12 x 8 sprite; false when the
// preview does not show it.
bool DrawOneCell(test::DesktopSession& run) {
  run.Click(160, 175, 700);                 // GO
  run.Click(299, 153, 900);                 // NEW
  run.Click(30 + 3 * 12, 55 + 3 * 8, 700);  // 12 x 8
  run.Click(2 + 20 + 10, 35 + 20 + 10, 200);
  for (int tries = 0; tries < 20; ++tries) {
    if (run.Screenshot()[38 * kScreenWidth + 251] == 15) return true;
    run.Settle(150);
  }
  return false;
}

// The number of rounds of each burst: ORVEX_END_BURST_ROUNDS, or 2.
int BurstRounds() {
  const char* rounds = std::getenv("ORVEX_END_BURST_ROUNDS");
  return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 2;
}

TEST(DesktopEnd, NoBurstOfEndSignalsFromTheTerminalLosesTheChangedSprite) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  enum Terminal { Stays, ClosesFirst, ClosesLast, StaysOnAFrozenDisplay };
  struct Case {
    const char* name;
    Terminal terminal;
    std::vector<int> signals;
    int gapMs;
    int status;
  };
  // Closing a terminal hangs it up: the kernel and the shell each send a
  // SIGHUP, milliseconds apart.
  const Case cases[] = {
      {"the terminal closes, then the shell hangs up", ClosesFirst, {SIGHUP}, 3, 128 + SIGHUP},
      {"the shell hangs up, then the terminal closes", ClosesLast, {SIGHUP}, 3, 128 + SIGHUP},
      {"two hangups 50 ms apart", Stays, {SIGHUP, SIGHUP}, 50, 128 + SIGHUP},
      {"a hangup, a terminate 50 ms later", Stays, {SIGHUP, SIGTERM}, 50, 128 + SIGHUP},
      {"terminate three times within 10 ms", Stays, {SIGTERM, SIGTERM, SIGTERM}, 4, 128 + SIGTERM},
      {"interrupt three times within 20 ms", Stays, {SIGINT, SIGINT, SIGINT}, 8, 128 + SIGINT},
      // The program's thread never hears of it: the watch keeps its copy.
      {"a hangup while the display hangs", StaysOnAFrozenDisplay, {SIGHUP, SIGHUP}, 50, 128 + SIGHUP},
  };
  const int rounds = BurstRounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir("burst-" + std::to_string(&c - cases));
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    int kept = 0;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round + 1));
      std::filesystem::remove(dir / "RECOVER1.TPS");
      test::DesktopSession run(display, dir, {"-s"}, {.onTerminal = true});
      ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
      ASSERT_TRUE(DrawOneCell(run)) << "the cell was not drawn";
      if (c.terminal == ClosesFirst) {
        run.CloseTerminal();
        run.Settle(c.gapMs);
      }
      if (c.terminal == StaysOnAFrozenDisplay) display.Freeze();
      for (std::size_t i = 0; i < c.signals.size(); ++i) {
        if (i > 0) run.Settle(c.gapMs);
        run.Signal(c.signals[i]);
      }
      if (c.terminal == ClosesLast) {
        run.Settle(c.gapMs);
        run.CloseTerminal();
      }
      EXPECT_EQ(run.Wait(), c.status) << run.Errors();
      display.Thaw();
      EXPECT_NE(run.Errors().find("the changed sprite is kept in " + (dir / "RECOVER1.TPS").string()),
                std::string::npos)
          << run.Errors();
      std::string bytes = test::ReadBytes(dir / "RECOVER1.TPS");
      std::string drawn(test::BlockSize(12, 8), '\0');
      drawn[0] = 12;
      drawn[2] = 8;
      drawn[4 + 1 * 12 + 1] = 15;
      EXPECT_EQ(bytes.substr(0, 4 + 12 * 8), drawn.substr(0, 4 + 12 * 8));
      kept += bytes.size() == drawn.size();
    }
    EXPECT_EQ(kept, rounds);
    RemoveSessionDir(dir);
  }
}

// Each pixel as the first palette index of its colour: what a person sees.
std::vector<int> Seen(const ScreenImage& shot) {
  std::vector<int> seen(shot.size());
  for (std::size_t i = 0; i < shot.size(); ++i) {
    const Rgb& c = kDefaultPalette[shot[i]];
    int first = 0;
    while (kDefaultPalette[first].r != c.r || kDefaultPalette[first].g != c.g || kDefaultPalette[first].b != c.b)
      ++first;
    seen[i] = first;
  }
  return seen;
}

int Differences(const std::vector<int>& a, const std::vector<int>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// The recording with `extra` put before its first line that is `before`
// (at the end when there is none).
std::string WithLine(const std::string& script, const std::string& before, const std::string& extra) {
  std::size_t at = script.find("\n" + before + "\n");
  if (at == std::string::npos) return script + extra + "\n";
  return script.substr(0, at + 1) + extra + "\n" + script.substr(at + 1);
}

// A session with every tool, a save and a load, recorded in the window.
void DrawWithEveryTool(test::DesktopSession& run) {
  const int w = 12, h = 8;  // cells of 20 pixels
  auto cell = [&](int i, int j, int settle = 400) { run.Click(2 + i * 20 + 10, 35 + j * 20 + 10, settle); };
  run.Click(160, 175, 1000);                // GO
  run.Click(299, 153, 1200);                // NEW
  run.Click(30 + 3 * w, 55 + 3 * h, 1000);  // 12 x 8
  cell(0, 0);                               // DRAW: one cell, then a stroke
  run.Move(2 + 1 * 20 + 10, 35 + 6 * 20 + 10);
  run.Settle(200);
  run.Xdotool("mousedown 1");
  for (int i = 1; i <= 6; ++i) {
    run.Move(2 + i * 20 + 10, 35 + 6 * 20 + 10);
    run.Settle(60);
  }
  run.Xdotool("mouseup 1");
  run.Settle(300);
  run.Click(40, 6, 300);     // bank 2
  run.Click(190, 23, 300);   // column 12
  run.Click(262, 179, 700);  // LINE
  cell(1, 1, 500);
  cell(10, 4, 500);
  run.Click(130, 23, 300);   // column 8
  run.Click(262, 192, 700);  // RECT
  cell(2, 2, 500);
  cell(9, 7, 500);
  run.Click(299, 179, 700);  // CIRCLE
  cell(6, 4, 500);
  cell(8, 4, 500);
  run.Click(55, 23, 300);    // column 3
  run.Click(299, 166, 700);  // FILL
  cell(11, 0, 600);
  run.Click(299, 192, 700);  // FLIP: Flop
  run.Click(298, 120, 900);
  run.Click(262, 153, 700);  // SAVE, "Yes", a name
  run.Click(262, 120, 900);
  run.Type("PIC");
  run.Key("Return");
  run.Settle(1200);
  cell(5, 5, 400);  // a change, then LOAD drops it
  run.Click(299, 140, 700);
  run.Click(298, 120, 900);
  run.Type("PIC");
  run.Key("Return");
  run.Settle(1500);
}

TEST(DesktopRecord, EveryKeystrokeAndEndIsWrittenAsALineThatGivesItBack) {
  std::filesystem::path file = SessionDir("keys") / "keys.txt";
  std::vector<std::pair<ScriptEvent::Kind, int>> given;
  {
    ScriptWriter r(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), file.string(), {"-s", "a b"},
                   stderr);
    for (int code = 0; code < 256; ++code) {
      r.Key(static_cast<uint8_t>(code));
      given.push_back({ScriptEvent::Key, code});
      if (code % 7 == 0) r.Advance(1);  // text of one instant shares a line
    }
    for (int scan = 0; scan < 256; ++scan) {
      r.ExtendedKey(static_cast<uint8_t>(scan));
      given.push_back({ScriptEvent::ExtendedKey, scan});
    }
    r.Break();
    r.Close();
    given.push_back({ScriptEvent::Break, 0});
    given.push_back({ScriptEvent::Close, 0});
    // The first signal asks to close: the close the program takes then is
    // that signal's, the next one a close of its own.
    r.Signal(SIGTERM);
    r.Close();
    r.Close();
    r.Signal(SIGINT);
    r.Signal(SIGHUP);
    r.DisplayGone();
    r.Close();
    given.push_back({ScriptEvent::Signal, SIGTERM});
    given.push_back({ScriptEvent::Close, 0});
    given.push_back({ScriptEvent::Signal, SIGINT});
    given.push_back({ScriptEvent::Signal, SIGHUP});
    given.push_back({ScriptEvent::DisplayGone, 0});
    given.push_back({ScriptEvent::Close, 0});
    r.Advance(2);
    r.End(0);
  }
  std::string text = test::ReadBytes(file);
  EXPECT_NE(text.find("\n# arguments: -s 'a b'\n"), std::string::npos) << text.substr(0, 200);
  Script script;
  std::string error;
  ASSERT_TRUE(ReadScriptText(text, script, error)) << error;
  std::vector<std::pair<ScriptEvent::Kind, int>> read;
  for (const ScriptEvent& e : script.events) read.push_back({e.kind, e.a});
  EXPECT_EQ(read, given);
  EXPECT_EQ(script.endTime, 256u / 7 + 1 + 2);
  RemoveSessionDir(file.parent_path());
}

// A close that a signal asked for is written when the program takes it, as
// the close box is; one not taken yet counts before a signal that ends the
// program.
TEST(DesktopRecord, ASignalsCloseIsWrittenWhenTheProgramTakesIt) {
  using Event = std::tuple<ScriptEvent::Kind, int, uint64_t>;  // kind, signal, time
  const struct Case {
    const char* name;
    void (*session)(ScriptWriter&);
    std::vector<Event> written;
  } cases[] = {
      {"taken later",
       [](ScriptWriter& r) {
         r.Signal(SIGINT);
         r.Advance(5);
         r.Close();
       },
       {{ScriptEvent::Signal, SIGINT, 5}}},
      {"not taken before the end",
       [](ScriptWriter& r) {
         r.Signal(SIGTERM);
         r.Advance(5);
         r.Signal(SIGHUP);
       },
       {{ScriptEvent::Signal, SIGTERM, 5}, {ScriptEvent::Signal, SIGHUP, 5}}},
      {"a hangup, then the close box",
       [](ScriptWriter& r) {
         r.Signal(SIGHUP);
         r.Advance(5);
         r.Close();
       },
       {{ScriptEvent::Signal, SIGHUP, 0}, {ScriptEvent::Close, 0, 5}}},
  };
  std::filesystem::path dir = SessionDir("signal-close");
  SessionDirRemoved removed{dir};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ScriptWriter r(open((dir / "rec.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), "rec.txt", {},
                     stderr);
      c.session(r);
      r.End(0);
    }
    Script script;
    std::string error;
    ASSERT_TRUE(ReadScriptText(test::ReadBytes(dir / "rec.txt"), script, error)) << error;
    std::vector<Event> read;
    for (const ScriptEvent& e : script.events) read.emplace_back(e.kind, e.a, e.time);
    EXPECT_EQ(read, c.written);
  }
}

// A fixed stream of keys and time, written out as it goes.
void RecordKeys(ScriptWriter& r, int from, int to) {
  for (int i = from; i < to; ++i) {
    r.Advance(1 + i % 3);
    if (i % 4 == 0)
      r.ExtendedKey(72);
    else
      r.Key(static_cast<uint8_t>('a' + i % 26));
    if (i % 5 == 0) r.Key(13);
    if (i % 10 == 0) r.Flush(true);
  }
}

// A recording with the digits of its first four lines (when it was made,
// in fields of fixed width) made zeros.
std::string Undated(std::string text) {
  std::size_t end = 0;
  for (int line = 0; line < 4 && end != std::string::npos; ++line) end = text.find('\n', end + (line > 0));
  for (std::size_t i = 0; i < std::min(end, text.size()); ++i)
    if (text[i] >= '0' && text[i] <= '9') text[i] = '0';
  return text;
}

// Records the stream into `file` in a child process that can make no file
// longer than `limit` bytes until halfway, when the limit goes. Returns the
// status End gives, with what the recorder said in `errors`.
int RecordUnderALimit(const std::filesystem::path& file, rlim_t limit, std::string& errors) {
  int said[2];
  if (pipe(said) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(said[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit until{limit, RLIM_INFINITY}, lifted{RLIM_INFINITY, RLIM_INFINITY};
    std::FILE* err = fdopen(said[1], "w");
    if (err == nullptr || setrlimit(RLIMIT_FSIZE, &until) != 0) _exit(125);
    int status;
    {
      ScriptWriter r(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), "rec.txt", {}, err);
      RecordKeys(r, 0, 300);
      if (setrlimit(RLIMIT_FSIZE, &lifted) != 0) _exit(125);
      RecordKeys(r, 300, 600);
      status = r.End(0);
    }
    std::fclose(err);
    _exit(status);
  }
  close(said[1]);
  errors.clear();
  char buffer[512];
  for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<std::size_t>(n));
  close(said[0]);
  int raw = 0;
  if (child < 0 || waitpid(child, &raw, 0) != child || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

// A write that fails cuts the recording back to its last whole line and
// stops it, for good: it still parses, and is the start of the whole one.
TEST(DesktopRecord, AFailedWriteLeavesTheWholeLinesBeforeItAndStopsTheRecording) {
  std::filesystem::path dir = SessionDir("limit");
  SessionDirRemoved removed{dir};
  std::string whole;
  {
    ScriptWriter r(open((dir / "whole.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), "whole.txt", {},
                   stderr);
    RecordKeys(r, 0, 600);
    ASSERT_EQ(r.End(0), 0);
  }
  whole = Undated(test::ReadBytes(dir / "whole.txt"));
  ASSERT_GT(whole.size(), 6000u);
  ASSERT_LT(whole.find("\nwait "), 200u);
  const std::string stopped =
      "orvex: cannot write the recording rec.txt: File too large; recording stopped, the file ends at its last "
      "whole line\n";
  const struct Case {
    rlim_t limit;
    int status;
  } cases[] = {{0, kRecordingIncomplete},
               {30, kRecordingIncomplete},
               {200, kRecordingIncomplete},
               {2999, kRecordingIncomplete},
               {1 << 20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    std::string errors;
    EXPECT_EQ(RecordUnderALimit(dir / "rec.txt", c.limit, errors), c.status);
    std::string cut = Undated(test::ReadBytes(dir / "rec.txt"));
    if (c.status == 0) {
      EXPECT_EQ(errors, "");
      EXPECT_EQ(cut, whole);
      continue;
    }
    EXPECT_EQ(errors, stopped);
    ASSERT_LE(cut.size(), c.limit);
    EXPECT_EQ(cut, whole.substr(0, cut.size()));
    EXPECT_TRUE(cut.empty() || cut.back() == '\n');
    EXPECT_GT(whole.find('\n', cut.size()) + 1, c.limit) << "a whole line more would have fitted";
    Script script;
    std::string error;
    EXPECT_TRUE(ReadScriptText(cut, script, error)) << error;
  }
}

TEST(DesktopRecord, ARecordedSessionReplaysToTheSameFileAndScreen) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  std::filesystem::path dir = SessionDir("record");
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  test::DesktopSession run(display, dir, {"--record", "session.txt", "-s"});
  ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
  DrawWithEveryTool(run);
  std::vector<int> window = run.Screenshot();
  run.Signal(SIGTERM);  // as the close box: EXIT, with nothing to save
  ASSERT_EQ(run.Wait(), 0) << run.Errors();

  std::string recording = test::ReadBytes(dir / "session.txt");
  EXPECT_EQ(recording.rfind("# ORVEX " ORVEX_VERSION " session, recorded ", 0), 0u) << recording.substr(0, 80);
  EXPECT_NE(recording.find("\n# arguments: -s\n"), std::string::npos);
  EXPECT_NE(recording.find("\nclock "), std::string::npos);
  test::ReplayRun replay = test::RunReplay(WithLine(recording, "signal term", "view last.png"), {"-s"});
  EXPECT_EQ(replay.status, 0) << replay.err;
  std::string saved = test::ReadBytes(dir / "PIC.TPS");
  EXPECT_EQ(saved.size(), test::BlockSize(12, 8));
  EXPECT_EQ(test::ReadBytes(replay.dir / "PIC.TPS"), saved);
  EXPECT_EQ(Differences(Seen(test::ReadShot(replay.dir / "last.png")), window), 0);
  RemoveSessionDir(dir);
}

TEST(DesktopRecord, KeysFollowTheLastOfABurstOfKeyboardLayouts) {
  if (!test::DesktopSessionsPossible() || access("/usr/bin/setxkbmap", X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb, xdotool, ImageMagick and setxkbmap";
  std::filesystem::path dir = SessionDir("layouts");
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  test::DesktopSession run(display, dir, {"--record", "session.txt"});
  ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
  // Each switch changes the mapping; the program may take them in one batch.
  std::string layouts;
  for (const char* layout : {"us", "de", "fr", "us", "de"})
    layouts += "setxkbmap -display " + display.name() + " " + layout + " && ";
  ASSERT_EQ(std::system((layouts + "true").c_str()), 0);
  run.Settle(500);
  // On a German keyboard Y and Z change places: by keycode, an English
  // keymap would give the other letter.
  run.Key("ctrl+y");
  run.Key("ctrl+z");
  run.Signal(SIGTERM);  // the close box at the title screen
  ASSERT_EQ(run.Wait(), 0) << run.Errors();
  std::string recording = test::ReadBytes(dir / "session.txt");
  std::size_t y = recording.find("\nkey ctrl-y\n"), z = recording.find("\nkey ctrl-z\n");
  EXPECT_NE(y, std::string::npos) << recording;
  EXPECT_NE(z, std::string::npos) << recording;
  EXPECT_LT(y, z) << recording;
  RemoveSessionDir(dir);
}

TEST(DesktopRecord, ARecordingCutOffByAKillReplaysUpToItsEnd) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  struct Case {
    const char* name;
    bool draw;  // or killed on the title screen, with its stars
  };
  const Case cases[] = {{"title", false}, {"drawing", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir(std::string("cut-") + c.name);
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::DesktopSession run(display, dir, {"--record", "session.txt"});
    ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
    if (c.draw) {
      DrawWithEveryTool(run);
      run.Click(262, 166, 700);  // DRAW, then a stroke still going on
      run.Move(40, 60);
      run.Settle(200);
      run.Xdotool("mousedown 1");
      run.Move(80, 60);
    } else {
      run.Move(150, 170);
    }
    run.Settle(1500);
    std::vector<int> window = run.Screenshot();
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    if (c.draw) run.Xdotool("mouseup 1");

    std::string recording = test::ReadBytes(dir / "session.txt");
    ASSERT_EQ(recording.back(), '\n');
    test::ReplayRun replay = test::RunReplay(recording + "view cut.png\n");
    EXPECT_EQ(replay.status, 124) << replay.err;
    EXPECT_EQ(Differences(Seen(test::ReadShot(replay.dir / "cut.png")), window), 0);
    RemoveSessionDir(dir);
  }
}

// GO, NEW of 12 x 8 (cells of 20 pixels), then cells (1, 1) and (3, 2) in
// colour 15: the sprite DrawnSprite() holds.
void DrawTwoCells(test::DesktopSession& run) {
  run.Click(160, 175, 1000);
  run.Click(299, 153, 1200);
  run.Click(30 + 3 * 12, 55 + 3 * 8, 1000);
  run.Click(2 + 1 * 20 + 10, 35 + 1 * 20 + 10, 400);
  run.Click(2 + 3 * 20 + 10, 35 + 2 * 20 + 10, 400);
}

std::string DrawnSprite() {
  return test::SpriteBytes(12, 8, test::BlockSize(12, 8),
                           [](int x, int y) { return (x == 1 && y == 1) || (x == 3 && y == 2) ? 15 : 0; });
}

// A recording that can no longer be written stops, once said, and the
// session goes on to its end, saves included; its status then tells that the
// recording is not whole. What was written replays up to its end. Standard
// error on a pipe nobody reads takes nothing and ends nothing.
TEST(DesktopRecord, ARecordingThatCanNoLongerBeWrittenStopsAndTheSessionGoesOn) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  const std::size_t limit = 400;  // the first lines and a few clicks
  const struct Case {
    const char* name;
    bool closedPipe;
  } cases[] = {{"standard error on a file", false}, {"standard error on a closed pipe", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir(std::string("stopped-") + (c.closedPipe ? "pipe" : "file"));
    SessionDirRemoved removed{dir};
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::DesktopSession run(display, dir, {"--record", "session.txt", "-s"}, {limit, c.closedPipe});
    ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
    DrawTwoCells(run);
    run.Click(262, 153, 700);  // SAVE, "Yes", a name
    run.Click(262, 120, 900);
    run.Type("PIC");
    run.Key("Return");
    run.Settle(1200);
    run.Signal(SIGTERM);  // EXIT, with nothing to save
    EXPECT_EQ(run.Wait(), kRecordingIncomplete) << run.Errors();
    EXPECT_EQ(run.Errors(), c.closedPipe ? ""
                                         : "orvex: cannot write the recording session.txt: File too large; recording "
                                           "stopped, the file ends at its last whole line\n");
    EXPECT_EQ(test::ReadBytes(dir / "PIC.TPS"), DrawnSprite());
    std::string recording = test::ReadBytes(dir / "session.txt");
    EXPECT_LE(recording.size(), limit);
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n');
    test::ReplayRun replay = test::RunReplay(recording, {"-s"});
    EXPECT_EQ(replay.status, 124) << replay.err;
  }
}

// A session that a signal or the loss of the display ended replays to the
// same end: the same status, the same recovery file. So does one whose
// display hangs, which the watch of the signals ends for it.
TEST(DesktopRecord, AnEndFromOutsideReplaysToTheSameStatusAndRecoveryFile) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  enum Display { Stays, Goes, Hangs };
  const struct Case {
    const char* name;
    Display display;
    std::vector<int> signals;
    int status;
  } cases[] = {
      {"hangup", Stays, {SIGHUP}, 128 + SIGHUP},
      {"interrupt, then terminate", Stays, {SIGINT, SIGTERM}, 128 + SIGTERM},
      {"display gone", Goes, {}, 128 + SIGHUP},
      {"a hangup while the display hangs", Hangs, {SIGHUP}, 128 + SIGHUP},
      // The close the interrupt asks for is never taken: it counts first.
      {"an interrupt, then a hangup, while the display hangs", Hangs, {SIGINT, SIGHUP}, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path dir = SessionDir("outside-" + std::to_string(&c - cases));
    SessionDirRemoved removed{dir};
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::DesktopSession run(display, dir, {"--record", "session.txt", "-s"});
    ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
    DrawTwoCells(run);
    if (c.display == Goes) display.Kill();
    if (c.display == Hangs) display.Freeze();
    for (int signal : c.signals) {
      run.Signal(signal);
      run.Settle(700);
    }
    ASSERT_EQ(run.Wait(), c.status) << run.Errors();
    display.Thaw();
    std::string kept = test::ReadBytes(dir / "RECOVER1.TPS");
    EXPECT_EQ(kept, DrawnSprite());
    std::string recording = test::ReadBytes(dir / "session.txt");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = recording.find("\nsignal ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, c.signals.size()) << recording;
    EXPECT_EQ(recording.find("\ndisplay gone\n") != std::string::npos, c.display == Goes) << recording;
    const std::string end = "\n# the program ended with status " + std::to_string(c.status) + "\n";
    EXPECT_TRUE(recording.ends_with(end)) << recording;

    test::ReplayRun replay = test::RunReplay(recording, {"-s"});
    EXPECT_EQ(replay.status, c.status) << replay.err;
    EXPECT_EQ(test::ReadBytes(replay.dir / "RECOVER1.TPS"), kept);
    EXPECT_EQ(replay.err, std::string(c.display == Goes ? "orvex: the display is gone\n" : "") +
                              "orvex: the changed sprite is kept in " + (replay.dir / "RECOVER1.TPS").string() + "\n");
    EXPECT_NE(replay.log.find(" exit " + std::to_string(c.status) + "\n"), std::string::npos) << replay.log;
  }
}

// A file takes one recording at a time: a second session recording into
// the file of one under way is refused before it opens a window (it is
// given no display), and the first records on into a file that replays.
TEST(DesktopRecord, ASecondSessionRecordingIntoTheSameFileIsRefused) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  std::filesystem::path dir = SessionDir("same-file");
  SessionDirRemoved removed{dir};
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  test::DesktopSession first(display, dir, {"--record", "same.txt", "-s"});
  ASSERT_TRUE(first.WaitForWindow()) << first.Errors();
  test::ClosedPipeRun second =
      test::RunWithOutputToAClosedPipe(dir, {ORVEX_DESKTOP_PATH, "--record", "same.txt", "-s"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "orvex: cannot write the recording same.txt: in use: another program writes it\n");
  DrawTwoCells(first);
  first.Signal(SIGHUP);
  ASSERT_EQ(first.Wait(), 128 + SIGHUP) << first.Errors();
  EXPECT_EQ(test::ReadBytes(dir / "RECOVER1.TPS"), DrawnSprite());

  // The second neither emptied the file nor wrote into it.
  std::string recording = test::ReadBytes(dir / "same.txt");
  EXPECT_EQ(recording.rfind("# ORVEX " ORVEX_VERSION " session, recorded ", 0), 0u) << recording.substr(0, 80);
  EXPECT_EQ(recording.find("# ORVEX ", 1), std::string::npos) << recording;
  test::ReplayRun replay = test::RunReplay(recording, {"-s"});
  EXPECT_EQ(replay.status, 128 + SIGHUP) << replay.err;
  EXPECT_EQ(test::ReadBytes(replay.dir / "RECOVER1.TPS"), DrawnSprite());
}

// The window's picture as the replay's shots hold it.
ScreenImage AsShot(const std::vector<int>& window) {
  ScreenImage image{};
  for (std::size_t i = 0; i < image.size() && i < window.size(); ++i)
    image[i] = static_cast<uint8_t>(window[i] < 0 ? 255 : window[i]);
  return image;
}

// A save never replaces the file the session records into: SAVE as CAR
// while recording into CAR.TPS fails as a save that cannot write does, and
// the sprite stays unsaved. The recording stays whole, and replays to the
// same end where its file is held as the session held it.
TEST(DesktopRecord, ASaveOverTheRecordingFailsAndTheRecordingStaysWhole) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  std::filesystem::path dir = SessionDir("save-over");
  SessionDirRemoved removed{dir};
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  test::DesktopSession run(display, dir, {"--record", "CAR.TPS", "-s"});
  ASSERT_TRUE(run.WaitForWindow()) << run.Errors();
  DrawTwoCells(run);
  run.Click(262, 153, 700);  // SAVE, "Yes", CAR
  run.Click(262, 120, 900);
  run.Type("CAR");
  run.Key("Return");
  run.Settle(2500);  // "WRITING" / "ERROR!" for 2 s, then the question
  bool retryAsked = false;
  for (int tries = 0; tries < 20 && !retryAsked; ++tries) {
    retryAsked = test::PanelShows(AsShot(run.Screenshot()), "Error!", "Retry?");
    if (!retryAsked) run.Settle(150);
  }
  EXPECT_TRUE(retryAsked) << "the save did not fail";
  run.Click(298, 120, 700);  // No
  run.Signal(SIGHUP);
  ASSERT_EQ(run.Wait(), 128 + SIGHUP) << run.Errors();
  EXPECT_EQ(test::ReadBytes(dir / "RECOVER1.TPS"), DrawnSprite());

  std::string recording = test::ReadBytes(dir / "CAR.TPS");
  EXPECT_EQ(recording.rfind("# ORVEX " ORVEX_VERSION " session, recorded ", 0), 0u) << recording.substr(0, 80);
  EXPECT_TRUE(recording.ends_with("\n# the program ended with status " + std::to_string(128 + SIGHUP) + "\n"))
      << recording;
  int held = -1;
  auto holdAsTheSession = [&held](const std::filesystem::path& at) {
    held = open((at / "CAR.TPS").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  };
  test::ReplayRun replay =
      test::RunReplayWith({{"CAR.TPS", recording}}, recording, {.prepare = holdAsTheSession}, {"-s"});
  if (held >= 0) close(held);
  EXPECT_EQ(replay.status, 128 + SIGHUP) << replay.err;
  EXPECT_EQ(test::ReadBytes(replay.dir / "CAR.TPS"), recording);
  EXPECT_EQ(test::ReadBytes(replay.dir / "RECOVER1.TPS"), DrawnSprite());
}

// The recording goes only to a regular file: anything else is refused
// before the window opens, and nothing waits on a FIFO with no reader.
TEST(DesktopRecord, ATargetThatIsNoRegularFileIsRefusedAtOnce) {
  std::filesystem::path dir = SessionDir("targets");
  SessionDirRemoved removed{dir};
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "folder");
  const struct Case {
    const char* target;
    const char* why;
  } cases[] = {
      {"fifo", "not a regular file"},        {"/dev/full", "not a regular file"},
      {"/dev/stdout", "not a regular file"},  // a pipe here
      {"folder", "Is a directory"},          {"none/session.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    test::ClosedPipeRun run = test::RunWithOutputToAClosedPipe(dir, {ORVEX_DESKTOP_PATH, "--record", c.target, "-s"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("orvex: cannot write the recording ") + c.target + ": " + c.why + "\n");
  }
}

}  // namespace
}  // namespace orvex
