/*
 * Paints and remembers the first cell of a two-click shape.
 */
#include "tools/anchor.h"

#include "canvas/program.h"
#include "tools/draw.h"
#include "ui/beep.h"

namespace orvex {

void AnchorClick(Program& p, int16_t i, int16_t j) {
  EditorState& st = p.state;
  SetPixelClick(p, i, j);
  // Set even if the cell was not repainted.
  st.anchorPending = true;
  st.anchorX = i;
  st.anchorY = j;
  Pause(p, 200);
}

}  // namespace orvex
