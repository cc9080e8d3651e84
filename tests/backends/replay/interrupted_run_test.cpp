/*
 * Starts the replay program as a child process, waits until its temporary files appear in a fresh
 * folder, sends it a signal and checks how it died and what it left behind. The script is long
 * enough to keep the child busy meanwhile. The folder is inspected only after the child has been
 * reaped, when it can no longer change anything there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/replay_harness.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

bool HoldsTemporaries(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".orvex~")) return true;
  return false;
}

// A film being written when an end signal stops the run: the run ends as
// the signal ends it, and the new files it was writing go with it.
TEST(InterruptedRun, LeavesNoTemporaries) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fs::path dir = TempDir("interrupted");
    {
      std::ofstream script(dir / "script.txt");
      script << "wait 20\n";
      // 200,000 waits of 20 ms make over 4,000 s of script time, and successive moves differ, with
      // x from 10 to 309 and y from 10 to 189.
      for (int i = 0; i < 200000; ++i) script << "move " << 10 + i % 300 << " " << 10 + i % 180 << "\nwait 20\n";
    }
    pid_t child = fork();
    if (child == 0) {
      // The relative file names below depend on this folder. _exit leaves the test's copied output
      // buffers unflushed, and status 125 fails the signal check.
      if (chdir(dir.c_str()) != 0) _exit(125);
      execl(ORVEX_REPLAY_PATH, ORVEX_REPLAY_PATH, "--film", "f.gif", "--film-scale", "8", "--log", "log.txt",
            "script.txt", static_cast<char*>(nullptr));
      _exit(125);
    }
    // A failed fork gives -1, and kill with -1 would signal every process the user may signal.
    ASSERT_GT(child, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HoldsTemporaries(dir) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exiting with a status after catching the signal is not enough; the signal itself must end
    // the process.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(HoldsTemporaries(dir));
    EXPECT_FALSE(fs::exists(dir / "f.gif"));
  }
}

}  // namespace
}  // namespace orvex::test
