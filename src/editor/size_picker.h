#pragma once

namespace orvex {

struct Program;

// Lets the user choose the size of a new, all-black sprite on two rulers and
// lays it out on the canvas. Ends only with a left click.
void PickNewSpriteSize(Program& p);

}  // namespace orvex
