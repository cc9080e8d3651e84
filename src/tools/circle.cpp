#include "tools/circle.h"

namespace orvex {

// Placeholder until the circle tool lands: draws nothing.
void DrawCircle(Program&, int16_t, int16_t, int16_t, int16_t, uint16_t) {}

}  // namespace orvex
