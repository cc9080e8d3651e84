#include "tools/flip.h"

namespace orvex {

// Placeholders until flip and flop land: the sprite stays as it is.
void FlipVertical(Program&) {}
void FlopHorizontal(Program&) {}

}  // namespace orvex
