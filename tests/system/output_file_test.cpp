#include "system/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/replay_harness.h"
#include "system/file_replacer.h"

namespace orvex {
namespace {

// A file being recorded into has one writer: a second session recording
// into it is refused, and so is a save that would replace it, until the
// first lets it go.
TEST(OutputFile, HasOneWriterUntilItIsClosed) {
  const std::filesystem::path file = test::TempDir("output") / "rec.txt";
  std::string error;
  int first = OpenOutputFile(file, error);
  ASSERT_GE(first, 0) << error;
  ASSERT_EQ(::write(first, "wait 1\n", 7), 7);

  EXPECT_LT(OpenOutputFile(file, error), 0);
  EXPECT_EQ(error, "in use: another program writes it");
  FileReplacer save;
  EXPECT_FALSE(save.Create(file));
  EXPECT_EQ(save.error(), "in use: another program writes it");
  EXPECT_EQ(test::ReadBytes(file), "wait 1\n");

  ::close(first);
  int second = OpenOutputFile(file, error);
  EXPECT_GE(second, 0) << error;
  if (second >= 0) ::close(second);
  EXPECT_TRUE(save.Create(file) && save.Commit({})) << save.error();
}

}  // namespace
}  // namespace orvex
