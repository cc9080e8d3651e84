#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// The outline of an ellipse around the centre through the edge click; the
// edge on the centre itself draws nothing.
void DrawCircle(Program& p, int16_t centreX, int16_t centreY, int16_t edgeX, int16_t edgeY, uint16_t colour);

// The first click of CIRCLE: the centre is painted as a marker, as under
// DRAW, and its colour kept (centreColour) for the second click to restore.
void CircleCentreClick(Program& p, int16_t i, int16_t j);
// The second click of CIRCLE: the centre gets its colour back, the circle
// through the cell is drawn, and DRAW is the tool again.
void CircleEdgeClick(Program& p, int16_t i, int16_t j);
// The outline of x^2/rx^2 + y^2/ry^2 = 1 around (cx, cy), both radii 1 or more,
// with the pointer hidden (nested) while it draws.
void DrawEllipse(Program& p, int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint16_t colour);
// (cx + dx, cy + dy), (cx + dx, cy - dy), (cx - dx, cy + dy), (cx - dx, cy - dy)
// in that order, each only where it falls on the sprite.
void PlotSymmetric(Program& p, int16_t dx, int16_t dy, int16_t cx, int16_t cy, uint16_t colour);

}  // namespace orvex
