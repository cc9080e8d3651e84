#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/film_reader.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

// The README's pictures are what their scripts make today.
TEST(ReadmePictures, TheScriptsStillMakeThem) {
  const std::filesystem::path docs = std::filesystem::path(ORVEX_SOURCE_DIR) / "docs";
  for (const char* name : {"title", "workspace"}) {
    std::string script = test::ReadBytes(docs / (std::string(name) + ".txt"));
    ASSERT_FALSE(script.empty()) << name;
    script = std::regex_replace(script, std::regex("docs/"), "");
    test::ReplayRun run = test::RunReplay(script);
    EXPECT_EQ(test::ReadShot(run.dir / (std::string(name) + ".png")),
              test::ReadShot(docs / (std::string(name) + ".png")))
        << name << ": run orvex-replay docs/" << name << ".txt from the top folder to make it again";
  }
}

// The README's film is what its script makes today, frame for frame.
TEST(ReadmePictures, TheFilmScriptStillMakesTheFilm) {
  const std::filesystem::path docs = std::filesystem::path(ORVEX_SOURCE_DIR) / "docs";
  std::string script = std::regex_replace(test::ReadBytes(docs / "film.txt"), std::regex("docs/"), "");
  ASSERT_FALSE(script.empty());
  script += "view film.png\n";  // the last screen, as docs/film.png keeps it
  test::ReplayRun run = test::RunReplayWith({}, script, {}, {}, {"--film", "film.gif", "--film-scale", "2"});
  ASSERT_EQ(run.status, 124) << run.err;
  test::Decoded made = test::DecodeFilm(run.dir / "film.gif"), kept = test::DecodeFilm(docs / "film.gif");
  const char* again =
      "make docs/film.gif again with the README's lines (Films), in docs/ with --film film.gif; docs/film.png is "
      "the 'view' of its last screen";
  ASSERT_EQ(made.frames.size(), kept.frames.size()) << again;
  EXPECT_EQ(made.length, kept.length) << again;
  for (std::size_t i = 0; i < made.frames.size(); ++i) {
    EXPECT_EQ(made.frames[i].start, kept.frames[i].start) << "frame " << i << ": " << again;
    EXPECT_TRUE(made.frames[i].pixels == kept.frames[i].pixels) << "frame " << i << ": " << again;
  }
  EXPECT_EQ(test::ReadShot(run.dir / "film.png"), test::ReadShot(docs / "film.png")) << again;
  EXPECT_EQ(test::ReadBytes(run.dir / "smile.TPS").size(), 390u) << "the session saves its sprite";
}

// The document the program sends a user to without a mouse is in the source
// tree (and so installed with it), explains that very message, and covers
// every command and program.
TEST(UserManual, IsTheDocumentTheProgramNames) {
  test::ReplayRun run = test::RunReplay("nomouse\n");
  std::smatch named;
  ASSERT_TRUE(std::regex_search(run.out, named, std::regex("read (\\S+) for details")) && named[1] == "ORVEN.DOC")
      << run.out;
  const std::string manual = test::ReadBytes(std::filesystem::path(ORVEX_SOURCE_DIR) / named[1].str());
  ASSERT_FALSE(manual.empty()) << named[1] << " is missing from the source tree";
  std::size_t line = 0;
  for (std::size_t end; (end = run.out.find('\n', line)) != std::string::npos; line = end + 1)
    EXPECT_NE(manual.find(run.out.substr(line, end - line)), std::string::npos) << run.out.substr(line, end - line);
  for (const char* word : {"EXIT", "LOAD", "SAVE", "NEW", "DRAW", "FILL", "LINE", "CIRCLE", "RECT", "FLIP",
                           "orvex-replay", "orvex-convert", "Ctrl-F", "Ctrl-D", ".TPS"})
    EXPECT_NE(manual.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace orvex
