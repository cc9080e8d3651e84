#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// The outline of an ellipse around the centre through the edge click; the
// edge must differ from the centre.
void DrawCircle(Program& p, int16_t centreX, int16_t centreY, int16_t edgeX, int16_t edgeY, uint16_t colour);

}  // namespace orvex
