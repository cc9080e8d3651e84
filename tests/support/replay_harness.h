#pragma once
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/view.h"

namespace orvex::test {

struct ReplayRun {
  int status = -1;
  std::string out;  // the program's console
  std::string err;
  std::string log;
  std::filesystem::path dir;  // where the script ran; shots are written here
  long maxResidentKb = 0;     // the most memory the run held
};

// A file the run finds in its directory when it starts. A SharedFile may
// be written by anyone, also an unprivileged run; a ReadOnlyDirectory is
// made read-only once everything is placed; a SharedDirectory is one where
// anyone may make files but only remove their own, as /tmp.
struct Placed {
  enum Kind { File, ReadOnlyFile, Directory, Pipe, Link, SharedFile, ReadOnlyDirectory, SharedDirectory };
  std::string name;
  std::string bytes;  // a link's target
  Kind kind = File;
};

struct RunLimits {
  // With a limit the run cannot make any file longer than that many bytes:
  // a write beyond it fails, as on a full disk.
  std::size_t fileSize = 0;
  // Run as an ordinary user even when the tests run as root, so that a
  // read-only file is read-only to the program.
  bool unprivileged = false;
  // Runs in the test's process once everything is placed, just before the
  // program starts (a file system mounted, an owner given, a lease taken).
  std::function<void(const std::filesystem::path& dir)> prepare = nullptr;
};

// The status of a run that could not be made unprivileged.
constexpr int kCannotDropPrivileges = 126;

// Runs the real orvex-replay on `script` with the program's arguments
// `args`, in a fresh directory of its own that already holds `placed`.
// `options` go to the runner itself, before the script (such as --film).
ReplayRun RunReplayWith(const std::vector<Placed>& placed, const std::string& script, RunLimits limits = {},
                        const std::vector<std::string>& args = {}, const std::vector<std::string>& options = {});

// The standard input of a run: the tests' own, a file (a path, or a name
// in the run's directory), or the bytes of script.txt through a pipe.
struct RunInput {
  enum Kind { Inherited, File, ScriptThroughPipe };
  Kind kind = Inherited;
  std::string file;
};

// The same with orvex-replay's whole command line given: `script` is then
// only the file script.txt of the directory.
ReplayRun RunReplayCommand(const std::vector<Placed>& placed, const std::string& script,
                           const std::vector<std::string>& replayArgs, RunLimits limits = {}, RunInput input = {});

inline ReplayRun RunReplay(const std::string& script, const std::vector<std::string>& args = {}) {
  return RunReplayWith({}, script, {}, args);
}

std::string ReadBytes(const std::filesystem::path& file);
// The names of the files in `dir`, to tell that a run left nothing beside them.
std::set<std::string> FileNames(const std::filesystem::path& dir);

// A fresh directory orvex-NAME-... in the temporary folder, removed with all
// it holds when the test process ends, also after a failure, as the runs'
// directories are.
std::filesystem::path TempDir(const std::string& name);

// Reads a shot back. Fails the calling test unless the file is a 320 x 200
// 8-bit indexed PNG with the default palette.
ScreenImage ReadShot(const std::filesystem::path& file);

// The frequencies of the beeps in a run's log, in order.
std::vector<int> Beeps(const std::string& log);

// Checks the editing area and the preview of a w x h sprite on a shot:
// every cell shows its preview pixel, the white border follows the cells,
// the rest is black, and so is the preview box beyond the sprite. Returns
// the sprite's pixels, row by row.
std::vector<int> ExpectCanvas(const ScreenImage& s, int w, int h, const std::string& where = "");

inline uint8_t At(const ScreenImage& image, int x, int y) {
  return image[static_cast<std::size_t>(y * kScreenWidth + x)];
}

}  // namespace orvex::test
