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

inline uint8_t At(const ScreenImage& image, int x, int y) {
  return image[static_cast<std::size_t>(y * kScreenWidth + x)];
}

}  // namespace orvex::test
