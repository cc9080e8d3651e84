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

}  // namespace
}  // namespace orvex
