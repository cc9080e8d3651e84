#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/view.h"

namespace orvex::test {

struct ReplayRun {
  int status = -1;
  std::string out;  // the program's console
  std::string err;
  std::string log;
  std::filesystem::path dir;  // where the script ran; shots are written here
};

// Runs the real orvex-replay on `script` in a fresh directory of its own.
ReplayRun RunReplay(const std::string& script, const std::vector<std::string>& args = {});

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
