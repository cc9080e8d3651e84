// Two desktop sessions at once, as two test runs side by side start them:
// each X server chooses a free display itself, so neither takes the
// other's, and each program works in its own window.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/desktop_session.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

TEST(DesktopSessions, TwoRunSideBySide) {
  if (!test::DesktopSessionsPossible()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  test::VirtualDisplay first, second;
  ASSERT_TRUE(first.ok() && second.ok()) << "Xvfb did not start";
  EXPECT_NE(first.name(), second.name());
  test::DesktopSession a(first, test::TempDir("side-a"), {"-s"}), b(second, test::TempDir("side-b"), {"-s"});
  ASSERT_TRUE(a.WaitForWindow()) << a.Errors();
  ASSERT_TRUE(b.WaitForWindow()) << b.Errors();
  a.Click(160, 175);  // GO in each window
  b.Click(160, 175);
  for (test::DesktopSession* run : {&a, &b}) {
    EXPECT_TRUE(run->Running()) << run->Errors();
    run->Signal(SIGTERM);  // EXIT, with nothing to save
    EXPECT_EQ(run->Wait(), 0) << run->Errors();
  }
}

}  // namespace
}  // namespace orvex
