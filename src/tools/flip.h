#pragma once

namespace orvex {

struct Program;

// Mirror the sprite in place, top to bottom or left to right; both hide the
// pointer themselves and leave `modified` to the caller.
void FlipVertical(Program& p);
void FlopHorizontal(Program& p);

}  // namespace orvex
