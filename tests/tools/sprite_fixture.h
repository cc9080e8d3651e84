#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "machine/surface.h"
#include "machine/view.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex::test {

struct Plot {
  int i, j, colour;
  bool operator==(const Plot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Plot& p) {
  return out << "(" << p.i << "," << p.j << ":" << p.colour << ")";
}

// Sprite pixels as text, one string a row: '.' 0, '#' 4, '+' 2, 'o' 15 (the
// first drawing colour), '?' anything else.
inline int ColourOf(char c) {
  switch (c) {
    case '#': return 4;
    case '+': return 2;
    case 'o': return 15;
    default: return 0;
  }
}
inline char CharOf(int colour) {
  switch (colour) {
    case 0: return '.';
    case 4: return '#';
    case 2: return '+';
    case 15: return 'o';
    default: return '?';
  }
}

// A w x h sprite on a fresh workspace, as NEW leaves it, painted from `rows`;
// the pointer is shown, as the editor loop keeps it, and from then on every
// PlotCell is recorded with whether the pointer was hidden at the time.
struct SpriteOnCanvas : ProgramOnReplay {
  SpriteOnCanvas(int16_t w, int16_t h, const std::vector<std::string>& rows = {}) {
    StartWorkspace(program);
    EditorState& st = program.state;
    ClearCanvas(program);
    st.spriteWidth = w;
    st.spriteHeight = h;
    ComputeCellSize(program);
    DrawGridBorder(program);
    st.spriteExists = true;
    st.tool = kToolDraw;
    for (std::size_t j = 0; j < rows.size(); ++j)
      for (std::size_t i = 0; i < rows[j].size(); ++i)
        PlotCell(program, static_cast<int16_t>(i), static_cast<int16_t>(j),
                 static_cast<uint16_t>(ColourOf(rows[j][i])));
    MouseShow(program);
    before = program.screen().pixels;
    program.plotObserver = [this](int16_t i, int16_t j, uint16_t colour) {
      plots.push_back({i, j, colour});
      shownWhilePlotting = shownWhilePlotting || PointerVisible(machine.mouse);
    };
  }

  int Pixel(int i, int j) { return GetPixel(program.screen(), kPreviewLeft + i, kPreviewTop + j); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int j = 0; j < program.state.spriteHeight; ++j) {
      rows.emplace_back();
      for (int i = 0; i < program.state.spriteWidth; ++i) rows.back() += CharOf(Pixel(i, j));
    }
    return rows;
  }
  std::vector<std::pair<int, int>> Cells() const {
    std::vector<std::pair<int, int>> cells;
    for (const Plot& p : plots) cells.emplace_back(p.i, p.j);
    return cells;
  }

  // Every plot lies on the sprite, every cell shows its preview pixel, and
  // nothing else on the screen changed since the set-up.
  void ExpectOnlySpriteChanged() {
    const EditorState& st = program.state;
    const int w = st.spriteWidth, h = st.spriteHeight, c = st.cellSize;
    for (const Plot& p : plots) ASSERT_TRUE(p.i >= 0 && p.j >= 0 && p.i < w && p.j < h) << "plot off the sprite " << p;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const uint8_t now = GetPixel(program.screen(), x, y);
        if (x >= kGridLeft && y >= kGridTop && x < kGridLeft + w * c && y < kGridTop + h * c) {
          ASSERT_EQ(now, Pixel((x - kGridLeft) / c, (y - kGridTop) / c)) << "cell pixel " << x << "," << y;
        } else if (!(x >= kPreviewLeft && y >= kPreviewTop && x < kPreviewLeft + w && y < kPreviewTop + h)) {
          ASSERT_EQ(now, before[static_cast<std::size_t>(y * kScreenWidth + x)]) << "screen pixel " << x << "," << y;
        }
      }
  }

  ScreenImage before{};
  std::vector<Plot> plots;
  bool shownWhilePlotting = false;
};

}  // namespace orvex::test
