/*
 * Helpers for tests that work with sprite files through the whole program. Session methods append
 * input lines to one script and return the Session, so calls can be chained; New also stores the
 * size that CellAt relies on. EchoedText and PanelShows work the other way, turning a screen back
 * into something a test can compare.
 */
#include "files/files_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "machine/font_data.h"
#include "support/program_fixture.h"
#include "ui/message_panel.h"

namespace orvex::test {

// Each row is rounded up to a multiple of 8 pixels: 10 x 10 gives 8 * 2 * 10 + 6 = 166.
std::size_t BlockSize(int w, int h) { return static_cast<std::size_t>(8 * ((w + 7) / 8) * h + 6); }

std::string SpriteBytes(int w, int h, std::size_t length, int (*pixel)(int x, int y)) {
  // The low byte comes first, so a width of 300 is stored as 2C 01.
  std::string bytes = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8 & 0xFF), static_cast<char>(h & 0xFF),
                       static_cast<char>(h >> 8 & 0xFF)};
  for (int y = 0; y < h && bytes.size() < length; ++y)
    for (int x = 0; x < w && bytes.size() < length; ++x) bytes += static_cast<char>(pixel(x, y));
  bytes.resize(length, '\0');
  return bytes;
}

std::string EchoedText(const ScreenImage& screen) {
  std::string text;
  for (int column = 3; column <= 39; ++column) {
    int left = 8 * (column - 1), top = 96;
    char seen = '\x01';
    // The lowest code with a matching shape wins, so a blank cell reads as a space.
    for (int code = 32; code < 256 && seen == '\x01'; ++code) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r)
        for (int c = 0; c < 8 && same; ++c) {
          bool on = kPcFont8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(r)] & (0x80 >> c);
          same = At(screen, left + c, top + r) == (on ? 10 : 0);
        }
      if (same) seen = static_cast<char>(code);
    }
    text += seen;
  }
  // If all cells are blank, find_last_not_of returns npos, and npos + 1 wraps to 0, giving an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool PanelShows(const ScreenImage& screen, const std::string& line1, const std::string& line2) {
  auto fixture = std::make_unique<ProgramOnReplay>();
  Program& p = fixture->program;
  StartWorkspace(p);
  ShowMessage(p, line1, line2);
  // The two lines; a question's buttons below them are left out.
  for (int y = 83; y <= 108; ++y)
    for (int x = 246; x <= 315; ++x)
      if (At(screen, x, y) != GetPixel(p.screen(), x, y)) return false;
  return true;
}

Session& Session::Add(const std::string& lines) {
  text += lines;
  if (!lines.empty() && lines.back() != '\n') text += '\n';
  return *this;
}

Session& Session::Click(Point at, int wait) {
  return Add("click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait " + std::to_string(wait));
}

Session& Session::New(int width, int height) {
  w = width;
  h = height;
  Click(kNew, 700);
  std::string corner = std::to_string(30 + 3 * width) + " " + std::to_string(55 + 3 * height);
  return Add("move " + corner + "\nwait 50\npress left\nwait 50\nrelease left\nwait 600");
}

Session& Session::CellAt(int i, int j) {
  // Needs an earlier New, as w and h start at 0.
  int c = std::min(240 / w, 160 / h);
  return Click({2 + i * c + c / 2, 35 + j * c + c / 2}, 300);
}

Session& Session::Colour(int colour) {
  // Colour 95 is bank 5, column 15.
  Click(BankBox(colour / 16), 100);
  return Click(ColourBox(colour % 16), 100);
}

Session& Session::TypeName(const std::string& name, int wait) {
  return Add("wait 300\ntype " + name + "\nkey enter\nwait " + std::to_string(wait));
}

Session& Session::Shot(const std::string& name) { return Add("shot " + name + ".png"); }

}  // namespace orvex::test
