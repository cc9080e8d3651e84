#pragma once

namespace orvex {

struct Program;

// The starry title screen; returns once GO is clicked with the left button.
void TitleScreen(Program& p);

}  // namespace orvex
