#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// The editor: polls the mouse and turns every left click into a colour
// choice, a command or a tool action, until EXIT is accepted.
void EditorLoop(Program& p);

// Asked before EXIT, LOAD and NEW drop the sprite: "Save current" /
// "sprite?" when it is modified, else the answer "No" without asking.
uint16_t SaveQuestion(Program& p);
// Saves under the present or a newly typed name, offering retries.
void SaveCurrentSprite(Program& p);
// Prompts for a name and loads, offering retries.
void LoadWithRetry(Program& p);
// The hint "Click to" / "set pixel", the DRAW tool and a 200 ms pause.
void BackToDraw(Program& p);

}  // namespace orvex
