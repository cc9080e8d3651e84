#pragma once
#include <cstdint>

#include "canvas/program.h"
#include "machine/surface.h"

namespace orvex {

// The grid's top-left pixel and the preview's pixel of sprite pixel (0, 0).
// The preview is the sprite's only storage: sprite pixel (i, j) is read as
// GetPixel(kPreviewLeft + i, kPreviewTop + j).
constexpr int kGridLeft = 2, kGridTop = 35;
constexpr int kPreviewLeft = 250, kPreviewTop = 37;

// Sprite pixel (i, j), read from the preview. Inline: DRAW reads one at
// every poll of a drag.
inline uint8_t SpritePixel(Program& p, int i, int j) { return GetPixel(p.screen(), kPreviewLeft + i, kPreviewTop + j); }

// Paints zoomed cell (i, j) and its preview pixel; checks no range and
// leaves the pointer alone (callers hide it).
void PlotCell(Program& p, int16_t i, int16_t j, uint16_t colour);
// Blanks the editing area and the preview interior.
void ClearCanvas(Program& p);
// The largest zoom >= 4 at which the sprite fits 240 x 160.
void ComputeCellSize(Program& p);
// White lines right of and below the grid.
void DrawGridBorder(Program& p);

}  // namespace orvex
