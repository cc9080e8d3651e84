#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/film_reader.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

using test::Decoded;
using test::DecodeFilm;

// The frame the viewer shows `ms` into the film.
const std::vector<uint8_t>& FrameAt(const Decoded& film, uint64_t ms) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < film.frames.size(); ++i)
    if (film.frames[i].start * 10 <= ms) at = i;
  return film.frames[at].pixels;
}

// GO, a 24 x 16 sprite, a few cells drawn, a line; a view whenever the
// picture has settled and with nothing else at its instant (the film shows
// each instant as it ends), the last one with the pointer in the editing area.
const char* kSession = R"(wait 20
click 160 175
wait 300
view at-0370.png
wait 20
click 300 153
wait 600
move 102 103
wait 50
click 102 103
wait 600
view at-1740.png
wait 20
move 30 60
press left
wait 30
move 40 60
wait 30
move 50 70
wait 30
release left
wait 400
view at-2250.png
wait 20
click 299 179
wait 400
click 20 50
wait 400
click 180 140
wait 700
view at-3920.png
wait 40
)";
constexpr uint64_t kSessionLength = 3960;

TEST(Film, FramesAreTheViewsAtTheirInstantsAndTheLengthIsTheScripts) {
  test::ReplayRun run = test::RunReplayWith({}, kSession, {}, {}, {"--film", "film.gif"});
  ASSERT_EQ(run.status, 124) << run.err;
  Decoded film = DecodeFilm(run.dir / "film.gif");
  ASSERT_EQ(film.width, 320);
  ASSERT_EQ(film.height, 200);
  EXPECT_EQ(film.length, kSessionLength / 10);
  EXPECT_GT(film.frames.size(), 5u);
  for (uint64_t at : {370u, 1740u, 2250u, 3920u}) {
    char name[32];
    std::snprintf(name, sizeof name, "at-%04u.png", static_cast<unsigned>(at));
    ScreenImage view = test::ReadShot(run.dir / name);
    const std::vector<uint8_t>& frame = FrameAt(film, at);
    EXPECT_TRUE(std::equal(view.begin(), view.end(), frame.begin())) << "the film at " << at << " ms";
  }
  // Each frame differs from the one before: equal pictures merge.
  for (std::size_t i = 1; i < film.frames.size(); ++i)
    EXPECT_NE(film.frames[i].pixels, film.frames[i - 1].pixels) << "frame " << i;
}

// A still stretch, however long, costs only the frames its delay needs
// (one for each 655.35 s, the longest a frame's delay holds), and the film
// goes on after it as it would without it.
TEST(Film, ALongStillStretchCostsOnlyTheFramesItsDelayNeeds) {
  constexpr uint64_t kStill = 1'400'000;  // 2 x 655.35 s and more
  const std::string after = "view at-1740.png\n";
  std::string script = kSession;
  script.insert(script.find(after) + after.size(), "wait " + std::to_string(kStill) + "\n");
  test::ReplayRun plain = test::RunReplayWith({}, kSession, {}, {}, {"--film", "film.gif"});
  test::ReplayRun still = test::RunReplayWith({}, script, {}, {}, {"--film", "film.gif"});
  ASSERT_EQ(plain.status, 124) << plain.err;
  ASSERT_EQ(still.status, 124) << still.err;
  Decoded a = DecodeFilm(plain.dir / "film.gif"), b = DecodeFilm(still.dir / "film.gif");
  EXPECT_EQ(b.length, (kSessionLength + kStill) / 10);
  EXPECT_EQ(b.frames.size(), a.frames.size() + 2);
  for (uint64_t at : {370u, 1740u, 2250u, 3920u}) {
    char name[32];
    std::snprintf(name, sizeof name, "at-%04u.png", static_cast<unsigned>(at));
    ScreenImage view = test::ReadShot(still.dir / name);
    const std::vector<uint8_t>& frame = FrameAt(b, at > 1740 ? at + kStill : at);
    EXPECT_TRUE(std::equal(view.begin(), view.end(), frame.begin())) << "the film at " << at << " ms";
  }
}

TEST(Film, ScaleEnlargesEachPixelAndSpeedShortensTheFilm) {
  test::ReplayRun run =
      test::RunReplayWith({}, kSession, {}, {}, {"--film", "film.gif", "--film-scale", "3", "--film-speed", "2"});
  ASSERT_EQ(run.status, 124) << run.err;
  Decoded film = DecodeFilm(run.dir / "film.gif");
  ASSERT_EQ(film.width, 960);
  ASSERT_EQ(film.height, 600);
  EXPECT_EQ(film.length, kSessionLength / 20);
  ScreenImage view = test::ReadShot(run.dir / "at-3920.png");
  const std::vector<uint8_t>& frame = FrameAt(film, 3920 / 2);
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 960; ++x) wrong += frame[static_cast<std::size_t>(y * 960 + x)] != test::At(view, x / 3, y / 3);
  EXPECT_EQ(wrong, 0);
}

TEST(Film, BadTargetsAndValuesAreRefused) {
  struct Case {
    std::vector<std::string> options;
    const char* why;
  } cases[] = {
      {{"--film", "pipe.gif"}, "a FIFO would block"},
      {{"--film", "folder"}, "a folder"},
      {{"--film", "f.gif", "--film-scale", "0"}, "scale 0"},
      {{"--film", "f.gif", "--film-scale", "2.5"}, "a scale that is not whole"},
      {{"--film", "f.gif", "--film-speed", "-1"}, "a negative speed"},
      {{"--film", "f.gif", "--film-speed", "fast"}, "a speed that is no number"},
      {{"--film"}, "no file"},
      {{"--film", "f.gif", "--film-speed", "1e-300"}, "a film of 10 ms that would never end"},
  };
  for (const Case& c : cases) {
    test::ReplayRun run =
        test::RunReplayWith({{"pipe.gif", "", test::Placed::Pipe}, {"folder", "", test::Placed::Directory}},
                            "wait 10\n", {}, {}, c.options);
    EXPECT_EQ(run.status, 125) << c.why;
    EXPECT_NE(run.err.find("replay"), std::string::npos) << c.why << ": " << run.err;
  }
}

}  // namespace
}  // namespace orvex
