#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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
    EXPECT_EQ(test::ReadShot(run.dir / (std::string(name) + ".png")), test::ReadShot(docs / (std::string(name) + ".png")))
        << name << ": run orvex-replay docs/" << name << ".txt from the top folder to make it again";
  }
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
