#pragma once

namespace orvex {

struct Program;

// Move the sprite between the canvas and fileName + ".TPS". Each reports its
// own failure to the user and sets `failed`; a successful load sets up the
// canvas, spriteExists and modified.
void SaveSprite(Program& p, bool& failed);
void LoadSprite(Program& p, bool& failed);

}  // namespace orvex
