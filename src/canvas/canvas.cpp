/*
 * Paints the sprite twice, as zoomed cells and as a preview of one pixel each. ComputeCellSize
 * sets the zoom that PlotCell and DrawGridBorder read, so it comes first when the sprite's size
 * changes.
 */
#include "canvas/canvas.h"

#include "canvas/program.h"
#include "machine/surface.h"

namespace orvex {

void PlotCell(Program& p, int16_t i, int16_t j, uint16_t colour) {
  GraphicsSurface& s = p.screen();
  int c = p.state.cellSize;
  SetFillStyle(s, SolidFill, colour);
  // Bar includes both corners, hence the - 1: at size 4, cell (1, 2) fills x 6 to 9 and y 43 to
  // 46.
  Bar(s, i * c + kGridLeft, j * c + kGridTop, i * c + kGridLeft + c - 1, j * c + kGridTop + c - 1);
  PutPixel(s, i + kPreviewLeft, j + kPreviewTop, colour);
  if (p.plotObserver) p.plotObserver(i, j, colour);
}

void ClearCanvas(Program& p) {
  GraphicsSurface& s = p.screen();
  SetFillStyle(s, SolidFill, 0);
  Bar(s, 2, 35, 243, 197);
  Bar(s, 246, 36, 315, 79);
}

void ComputeCellSize(Program& p) {
  EditorState& st = p.state;
  bool done = false;
  st.cellSize = 4;
  while (!done) {
    int16_t next = static_cast<int16_t>(st.cellSize + 1);
    // A 32 x 32 sprite passes at 5 (160 / 5 = 32) and fails at 6 (160 / 6 = 26), so 5 stays.
    if (240 / next < st.spriteWidth || 160 / next < st.spriteHeight)
      done = true;
    else
      st.cellSize = next;
  }
}

void DrawGridBorder(Program& p) {
  GraphicsSurface& s = p.screen();
  const EditorState& st = p.state;
  // Leaves one pixel free between the last cell and the line: 32 cells of 5 end at x 161, the line
  // is at 163.
  int right = st.spriteWidth * st.cellSize + 3, bottom = st.spriteHeight * st.cellSize + 36;
  SetColor(s, 15);
  Line(s, right, 35, right, bottom);
  Line(s, 2, bottom, right, bottom);
}

}  // namespace orvex
