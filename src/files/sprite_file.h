#pragma once
#include <string>

namespace orvex {

struct Program;

// The file of the sprite's name: the name is typed and shown in code page
// 437; the file system and every other program on it read names as UTF-8.
std::string FileNameOf(const Program& p);

// Move the sprite between the canvas and fileName + ".TPS". Each reports its
// own failure to the user and sets `failed`; a successful load sets up the
// canvas, spriteExists and modified.
void SaveSprite(Program& p, bool& failed);
void LoadSprite(Program& p, bool& failed);

}  // namespace orvex
