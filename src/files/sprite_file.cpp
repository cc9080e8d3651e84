#include "files/sprite_file.h"

#include "shell/program.h"

namespace orvex {

// Placeholders until file access lands: every load and save fails, so
// nothing is ever taken for saved.
void SaveSprite(Program& p, bool& failed) {
  failed = true;
  p.state.fileNamed = false;
}

void LoadSprite(Program& p, bool& failed) {
  failed = true;
  p.state.fileNamed = false;
}

}  // namespace orvex
