// The yardstick for the desktop program: a trivial SDL2 program built the
// plain way. It blocks on events, keeps a 320 x 200 picture of palette
// indices, and on every change converts it to the window's pixel format
// (SDL_BlitSurface), scales that into the window's own frame (SDL_BlitScaled
// into the largest centred 4:3 rectangle) and presents it.
// The pointer is a 16 x 16 block over the picture. It opens a window of
// the same first size as orvex (the largest multiple of 320 x 240 that
// fits the display) and runs until the window is closed.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int kW = 320, kH = 200;

struct Trivial {
  SDL_Window* window = nullptr;
  SDL_Surface* picture = nullptr;    // 8-bit, with a palette
  SDL_Surface* converted = nullptr;  // 320 x 200 in the frame's format
  std::array<uint8_t, kW * kH> background{};
  SDL_Rect target{};
  int pointerX = -100, pointerY = -100;

  void Layout() {
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    if (converted == nullptr || converted->format->format != frame->format->format) {
      SDL_FreeSurface(converted);
      converted = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, frame->format->format);
    }
    int w = frame->w, h = frame->h;
    if (w * 3 >= h * 4)
      w = h * 4 / 3;
    else
      h = w * 3 / 4;
    target = SDL_Rect{(frame->w - w) / 2, (frame->h - h) / 2, w, h};
    SDL_FillRect(frame, nullptr, 0);
  }

  void Draw() {
    auto* px = static_cast<uint8_t*>(picture->pixels);
    for (int y = 0; y < kH; ++y) std::copy_n(&background[y * kW], kW, px + y * picture->pitch);
    for (int y = std::max(0, pointerY); y < std::min(kH, pointerY + 16); ++y)
      for (int x = std::max(0, pointerX); x < std::min(kW, pointerX + 16); ++x) px[y * picture->pitch + x] = 15;
  }

  void Present() {
    Draw();
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    SDL_BlitSurface(picture, nullptr, converted, nullptr);
    SDL_Rect to = target;
    SDL_BlitScaled(converted, nullptr, frame, &to);
    SDL_UpdateWindowSurface(window);
  }
};

}  // namespace

int main(int, char**) {
  // The window's frame is its own memory shown by the display, not SDL's
  // emulation through a renderer (on a machine without a GPU a software
  // OpenGL of over 100 MB).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  int k = std::max(1, std::min(usable.w / 320, usable.h / 240));
  Trivial t;
  t.window = SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k, 240 * k,
                              SDL_WINDOW_RESIZABLE);
  if (t.window == nullptr) return 1;
  t.picture = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = SDL_Color{uint8_t(i & 0xE0), uint8_t((i << 3) & 0xE0), uint8_t((i << 6) & 0xC0), 255};
  colours[15] = SDL_Color{255, 255, 255, 255};
  SDL_SetPaletteColors(t.picture->format->palette, colours, 0, 256);
  // A title of sorts: bands of colour with a dark field.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) t.background[y * kW + x] = uint8_t(y < 40 ? x * 256 / kW : (x ^ y) % 7 == 0 ? 20 : 0);
  t.Layout();
  t.Present();
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    bool changed = false;
    if (e.type == SDL_MOUSEMOTION) {
      int x = (e.motion.x - t.target.x) * kW / std::max(1, t.target.w);
      int y = (e.motion.y - t.target.y) * kH / std::max(1, t.target.h);
      changed = x != t.pointerX || y != t.pointerY;
      t.pointerX = x;
      t.pointerY = y;
    } else if (e.type == SDL_WINDOWEVENT &&
               (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      t.Layout();
      changed = true;
    }
    if (changed) t.Present();
  }
  SDL_FreeSurface(t.converted);
  SDL_FreeSurface(t.picture);
  SDL_DestroyWindow(t.window);
  SDL_Quit();
  return 0;
}
