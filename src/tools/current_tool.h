#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// Makes `tool` the current tool and shows its hint in the message panel. A
// tool chosen starts afresh: a first click still pending is forgotten.
void SelectTool(Program& p, uint8_t tool);

// A left click on sprite cell (i, j), handed to the current tool and, for
// LINE, RECT and CIRCLE, to the handler of its first or its second click.
// True unless the click changed nothing, which only DRAW over a cell of its
// own colour does.
bool ClickWithCurrentTool(Program& p, int16_t i, int16_t j);

}  // namespace orvex
