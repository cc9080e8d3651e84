#include "tools/fill.h"

namespace orvex {

// Placeholder until the flood fill lands: paints nothing.
void FloodFill(Program&, int16_t, int16_t) {}

}  // namespace orvex
