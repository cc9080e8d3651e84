/*
 * Checks where KeepSpriteBytes puts a changed sprite, the line it returns and the files it leaves
 * behind. Each case builds its own work and home folders, enters them through Place, makes the
 * call and leaves again before anything is compared. The working directory and HOME belong to the
 * whole process, so they have to be put back between cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/recovery.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// Runs in `cwd` with HOME as given (unset when empty), and puts both back.
class Place {
 public:
  Place(const fs::path& cwd, const std::optional<fs::path>& home) : was_(fs::current_path()) {
    // Copied into a string, since the setenv or unsetenv below may invalidate the pointer getenv
    // returned. home_ stays empty when HOME was not set, and the destructor then unsets it again.
    if (const char* h = std::getenv("HOME")) home_ = h;
    fs::current_path(cwd);
    if (home)
      setenv("HOME", home->c_str(), 1);
    else
      unsetenv("HOME");
  }
  ~Place() {
    fs::current_path(was_);
    if (home_)
      setenv("HOME", home_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  fs::path was_;
  std::optional<std::string> home_;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Recovery, TheHomeFolderIsTriedWheneverTheCurrentOneGivesNoFreeName) {
  const fs::path root = test::TempDir("recovery");
  // Width 2 and height 1, low byte first, then the pixels 15 and 7 and eight zero bytes: 14 in
  // all.
  const std::vector<uint8_t> sprite = {2, 0, 1, 0, 15, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string spriteText(sprite.begin(), sprite.end());
  enum Current { Empty, AllTaken, Gone };
  enum Home { Writable, Missing, Unset, SameAsCurrent };
  struct Case {
    const char* name;
    Current current;
    Home home;
    const char* keptIn;   // "cwd", "home" or none
    std::string message;  // with CWD and HOME for the folders
  };
  const std::string taken = "RECOVER1.TPS to RECOVER99.TPS are taken";
  const Case cases[] = {
      {"a free name here", Empty, Writable, "cwd", "the changed sprite is kept in CWD/RECOVER1.TPS"},
      {"all 99 names taken here", AllTaken, Writable, "home", "the changed sprite is kept in HOME/RECOVER1.TPS"},
      {"the current folder removed", Gone, Writable, "home", "the changed sprite is kept in HOME/RECOVER1.TPS"},
      {"all taken, no home folder", AllTaken, Missing, nullptr,
       "the changed sprite could not be kept in CWD (" + taken + ") nor in HOME (No such file or directory)"},
      {"all taken, HOME unset", AllTaken, Unset, nullptr,
       "the changed sprite could not be kept in CWD (" + taken + "); no home folder"},
      {"all taken, home is here", AllTaken, SameAsCurrent, nullptr,
       "the changed sprite could not be kept in CWD (" + taken + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index names its folder, so files left by one case cannot take names in another.
    const fs::path dir = root / std::to_string(&c - cases);
    const fs::path cwd = dir / "work", home = dir / "home";
    fs::create_directories(cwd);
    if (c.home == Writable) fs::create_directories(home);
    if (c.current == AllTaken)
      for (int n = 1; n <= 99; ++n) std::ofstream(cwd / ("RECOVER" + std::to_string(n) + ".TPS")) << "old";
    std::optional<fs::path> homeVar = c.home == Unset           ? std::nullopt
                                      : c.home == SameAsCurrent ? std::optional<fs::path>(cwd)
                                                                : std::optional<fs::path>(home);
    std::string line;
    {
      Place place(cwd, homeVar);
      // Removed only after Place has entered it, so the process stands in a folder that no longer
      // exists.
      if (c.current == Gone) fs::remove(cwd);
      line = KeepSpriteBytes(sprite);
    }
    std::string expected = c.message;
    // In the first case CWD/RECOVER1.TPS becomes the path of 0/work/RECOVER1.TPS under root.
    for (auto [word, path] : {std::pair{"CWD", cwd}, std::pair{"HOME", home}})
      for (std::size_t at; (at = expected.find(word)) != std::string::npos;)
        expected.replace(at, std::string(word).size(), path.string());
    EXPECT_EQ(line, expected);
    if (c.keptIn != nullptr) {
      EXPECT_EQ(Read((std::string(c.keptIn) == "cwd" ? cwd : home) / "RECOVER1.TPS"), spriteText);
    }
    // The taken files must keep their contents, and the numbering must end at 99.
    if (c.current == AllTaken) {
      EXPECT_EQ(Read(cwd / "RECOVER1.TPS"), "old");
      EXPECT_FALSE(fs::exists(cwd / "RECOVER100.TPS"));
    }
  }
}

}  // namespace
}  // namespace orvex
