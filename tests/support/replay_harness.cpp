#include "support/replay_harness.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/palette.h"

namespace orvex::test {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The runs' directories, removed when the tests end unless
// ORVEX_KEEP_TEST_DIRS is set (to look at the shots of a failure).
struct RunDirectories {
  std::vector<std::filesystem::path> dirs;
  ~RunDirectories() {
    if (std::getenv("ORVEX_KEEP_TEST_DIRS") != nullptr) return;
    std::error_code ignored;
    for (const auto& d : dirs) std::filesystem::remove_all(d, ignored);
  }
};

}  // namespace

ReplayRun RunReplay(const std::string& script, const std::vector<std::string>& args) {
  static std::atomic<int> counter{0};
  ReplayRun run;
  run.dir = std::filesystem::temp_directory_path() /
            ("orvex-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(run.dir);
  std::filesystem::create_directories(run.dir);
  static RunDirectories made;
  made.dirs.push_back(run.dir);
  std::ofstream(run.dir / "script.txt", std::ios::binary) << script;
  std::string command = "cd " + Quote(run.dir.string()) + " && " + Quote(ORVEX_REPLAY_PATH) +
                        " --log log.txt script.txt";
  for (const std::string& a : args) command += " " + Quote(a);
  command += " >stdout.txt 2>stderr.txt";
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Slurp(run.dir / "stdout.txt");
  run.err = Slurp(run.dir / "stderr.txt");
  run.log = Slurp(run.dir / "log.txt");
  return run;
}

ScreenImage ReadShot(const std::filesystem::path& file) {
  ScreenImage image{};
  std::string bytes = Slurp(file);
  EXPECT_FALSE(bytes.empty()) << file;
  if (bytes.empty()) return image;
  // The raw format first: indexed, 8 bits, the default palette.
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (setjmp(png_jmpbuf(reader))) {
    ADD_FAILURE() << "unreadable PNG " << file;
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(f);
    return image;
  }
  png_init_io(reader, f);
  png_read_info(reader, info);
  EXPECT_EQ(png_get_image_width(reader, info), 320u);
  EXPECT_EQ(png_get_image_height(reader, info), 200u);
  EXPECT_EQ(png_get_color_type(reader, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(reader, info), 8);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(reader, info, &palette, &entries);
  EXPECT_EQ(entries, 256);
  for (int i = 0; i < entries && i < 256; ++i) {
    const Rgb& want = kDefaultPalette[static_cast<std::size_t>(i)];
    EXPECT_TRUE(palette[i].red == want.r && palette[i].green == want.g && palette[i].blue == want.b)
        << "palette entry " << i;
  }
  if (png_get_image_width(reader, info) == 320 && png_get_image_height(reader, info) == 200 &&
      png_get_bit_depth(reader, info) == 8) {
    for (int y = 0; y < 200; ++y) png_read_row(reader, &image[static_cast<std::size_t>(y * 320)], nullptr);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  std::fclose(f);
  return image;
}

std::vector<int> Beeps(const std::string& log) {
  std::vector<int> beeps;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    long time = 0;
    std::string what;
    int hz = 0;
    if (words >> time >> what >> hz && what == "beep") beeps.push_back(hz);
  }
  return beeps;
}

std::vector<int> ExpectCanvas(const ScreenImage& s, int w, int h, const std::string& where) {
  int c = std::min(240 / w, 160 / h);
  std::vector<int> sprite;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) sprite.push_back(At(s, 250 + i, 37 + j));
  for (int y = 35; y <= 197; ++y)
    for (int x = 2; x <= 243; ++x) {
      int want = 0;
      if (x < 2 + w * c && y < 35 + h * c)
        want = sprite[static_cast<std::size_t>((y - 35) / c * w + (x - 2) / c)];
      else if ((x == w * c + 3 && y <= h * c + 36) || (y == h * c + 36 && x <= w * c + 3))
        want = 15;
      if (At(s, x, y) != want) {
        ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << int{At(s, x, y)} << ", not " << want;
        return sprite;
      }
    }
  for (int y = 36; y <= 79; ++y)
    for (int x = 246; x <= 315; ++x)
      if ((x >= 250 + w || y >= 37 + h) && At(s, x, y) != 0) {
        ADD_FAILURE() << where << ": preview pixel " << x << "," << y << " outside the sprite";
        return sprite;
      }
  return sprite;
}

}  // namespace orvex::test
