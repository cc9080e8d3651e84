/*
 * Draws palette pictures into an SDL window's surface, comparing each one with the copy in shown_
 * to find the screen rows to redo. Resize and a surface that changed in Present both go through
 * Configure, which keeps layout_ and scaler_ in step. whole_ carries a demand for a full redraw
 * from those places to the next Present that reaches its end, where it is cleared.
 */
#include "backends/desktop/presenter.h"

#include <SDL.h>

#include <cstring>

#include "machine/palette.h"

namespace orvex {
namespace {

bool IsXrgb(const SDL_PixelFormat& f) {
  return f.BytesPerPixel == 4 && f.Rmask == 0xFF0000u && f.Gmask == 0x00FF00u && f.Bmask == 0x0000FFu;
}

uint8_t* RowOf(SDL_Surface* s, int y) {
  return static_cast<uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
}

}  // namespace

void ChooseFramebuffer() {
  // Other drivers (Wayland, KMS) have no frame of their own: SDL's renderer
  // provides it. SDL_FRAMEBUFFER_ACCELERATION in the environment overrides.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

WindowPresenter::WindowPresenter(SDL_Window* window) : window_(window), palette_(ToXrgb(kDefaultPalette)) {
  Resize();
  ok_ = SDL_GetWindowSurface(window_) != nullptr;
}

void WindowPresenter::Resize() {
  int ow = 0, oh = 0;
  SDL_GetWindowSizeInPixels(window_, &ow, &oh);
  Configure(ow, oh);
  whole_ = true;
}

void WindowPresenter::Configure(int outputW, int outputH) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  layout_ = MakeLayout(ww, wh, outputW, outputH);
  // MakeLayout derives kx and ky from the image size, so an unchanged size means the scaler's
  // tables still hold. A fresh scaler has width 0 and the image is at least 1 wide, so the first
  // call does configure it.
  if (scaler_.width() != layout_.image.w || scaler_.height() != layout_.image.h)
    scaler_.Configure(layout_.kx, layout_.ky, layout_.image.w, layout_.image.h);
}

void WindowPresenter::ClearBars(SDL_Surface* frame) {
  const Rect& p = layout_.image;
  // The top and bottom bars span the frame and the side bars only the picture's height, so none
  // overlap. In a 1920 x 1080 frame the picture is 1440 wide at x 240: two side bars of 240, and
  // the other two have no height and are skipped.
  const SDL_Rect bars[4] = {{0, 0, frame->w, p.y},
                            {0, p.y + p.h, frame->w, frame->h - p.y - p.h},
                            {0, p.y, p.x, p.h},
                            {p.x + p.w, p.y, frame->w - p.x - p.w, p.h}};
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(frame, &r, SDL_MapRGB(frame->format, 0, 0, 0));
}

void WindowPresenter::Present(const ScreenImage& image) {
  SDL_Surface* frame = SDL_GetWindowSurface(window_);
  if (frame == nullptr) return;
  if (frame != frame_ || frame->w != layout_.outputW || frame->h != layout_.outputH) {
    // A new frame after a change of size: its content is undefined.
    frame_ = frame;
    Configure(frame->w, frame->h);
    whole_ = true;
  }
  // Which screen rows differ from those the window shows.
  std::array<bool, kScreenHeight> changed{};
  bool any = false;
  for (int r = 0; r < kScreenHeight; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * kScreenWidth;
    changed[static_cast<std::size_t>(r)] =
        whole_ || std::memcmp(image.data() + at, shown_.data() + at, kScreenWidth) != 0;
    any = any || changed[static_cast<std::size_t>(r)];
  }
  if (!any) return;
  shown_ = image;

  if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) return;
  if (whole_) ClearBars(frame);
  const bool direct = IsXrgb(*frame->format);
  if (!direct) row_.resize(static_cast<std::size_t>(scaler_.width()));
  const Rect& p = layout_.image;
  std::size_t runs = 0;
  const uint32_t* above = nullptr;
  for (int y = 0; y < p.h; ++y) {
    SharpScaler::Tap t = scaler_.RowTap(y);
    // A blended output row depends on two screen rows, so a change in either redraws it. An
    // unblended one has b equal to a.
    if (!changed[t.a] && !changed[t.b]) {
      // The next drawn row no longer follows directly on the last one drawn, so it must not be
      // copied from it.
      above = nullptr;
      continue;
    }
    uint8_t* target = RowOf(frame, p.y + y) + static_cast<std::ptrdiff_t>(p.x) * frame->format->BytesPerPixel;
    if (direct) {
      auto* out = reinterpret_cast<uint32_t*>(target);
      scaler_.Row(image, palette_, y, out, above);
      above = out;
    } else {
      scaler_.Row(image, palette_, y, row_.data(), above);
      // Here `above` and the output are the same buffer, so a repeated row is already in place and
      // Row copies nothing.
      above = row_.data();
      SDL_ConvertPixels(p.w, 1, SDL_PIXELFORMAT_XRGB8888, row_.data(), p.w * 4, frame->format->format, target,
                        frame->pitch);
    }
    if (runs > 0 && dirty_[runs - 1].y + dirty_[runs - 1].h == p.y + y)
      ++dirty_[runs - 1].h;
    else if (runs < dirty_.size())
      dirty_[runs++] = SDL_Rect{p.x, p.y + y, p.w, 1};
    else
      dirty_[runs - 1].h = p.y + y + 1 - dirty_[runs - 1].y;
  }
  if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);

  // The runs cover only the picture's width, so freshly cleared bars need the full update.
  if (whole_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, dirty_.data(), static_cast<int>(runs));
  whole_ = false;
}

}  // namespace orvex
