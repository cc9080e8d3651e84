#include "tools/line.h"

namespace orvex {

// Placeholder until the line tool lands: draws nothing.
void DrawLine(Program&, int16_t, int16_t, int16_t, int16_t, uint16_t) {}

}  // namespace orvex
