#pragma once
#include <string>
#include <string_view>

namespace orvex {

struct Program;

// Whether a sprite's name (without its extension) can name its file. A
// base name (after any folder) that is empty or only dots and blanks would
// give a hidden or blank file, ".TPS" or "...TPS", that no list shows as a
// sprite. The file system sprites were first kept on refused such names,
// and so does the program: nothing is read or written under them.
bool SpriteNameAllowed(std::string_view name);

// The file of the sprite's name: the name is typed and shown in code page
// 437; the file system and every other program on it read names as UTF-8.
std::string FileNameOf(const Program& p);

// Move the sprite between the canvas and fileName + ".TPS". Each reports its
// own failure to the user and sets `failed`; a successful load sets up the
// canvas, spriteExists and modified.
void SaveSprite(Program& p, bool& failed);
void LoadSprite(Program& p, bool& failed);

}  // namespace orvex
