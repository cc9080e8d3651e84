// The program's rules that the page applies to the files it takes in, from
// the program itself (page/rules.js calls these), so that the page holds no
// second copy of them.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/sprite_file.h"
#include "image/sprite_format.h"

// Whether a sprite file whose header gives w x h is one LOAD reads.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_sprite_header_valid(int w, int h) {
  if (w < 0 || w > 0xffff || h < 0 || h > 0xffff) return 0;
  return orvex::SpriteHeaderValid(static_cast<uint16_t>(w), static_cast<uint16_t>(h)) ? 1 : 0;
}

// The largest sprite, and the bytes of its file.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_max_sprite_width() { return orvex::kMaxSpriteWidth; }
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_max_sprite_height() { return orvex::kMaxSpriteHeight; }
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_max_sprite_file_size() {
  return static_cast<int>(orvex::kMaxSpriteBlockSize);
}

// Whether the sprite name `name` (`length` bytes of UTF-8, without .TPS)
// can name a file, as LOAD and SAVE judge the name typed at the prompt: the
// rule looks only at '/', '.' and ' ', which UTF-8 and code page 437 write
// alike.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_sprite_name_allowed(const char* name, int length) {
  return orvex::SpriteNameAllowed(std::string_view(name, static_cast<std::size_t>(length))) ? 1 : 0;
}
