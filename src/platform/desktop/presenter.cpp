/*
 * Chooses SDL's renderer and draws palette-indexed screens through one streaming texture.
 * ChooseRenderer must run before a WindowPresenter is built, because its hints steer the
 * renderer's creation. Resize derives the layout and a texture to match, and Present fills that
 * texture and copies it to the layout's image rectangle. If the renderer or texture is missing,
 * ok() is false and Present does nothing.
 */
#include "platform/desktop/presenter.h"

#include <SDL.h>

#include <cstring>

#include "platform/desktop/probe.h"
#include "platform/palette.h"

namespace orvex {
namespace {

bool HasGpu() { return AnyEntryStartingWith("/dev/dri", "renderD"); }

}  // namespace

void ChooseRenderer() {
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr && !HasGpu()) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
}

WindowPresenter::WindowPresenter(SDL_Window* window) : window_(window), palette_(ToXrgb(kDefaultPalette)) {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    // The chosen driver may be missing here; SDL's own software one is not.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) {
        renderer_ = SDL_CreateRenderer(window_, i, SDL_RENDERER_SOFTWARE);
        break;
      }
    }
  }
  if (renderer_ == nullptr) return;
  SDL_RendererInfo info;
  // A renderer that cannot describe itself counts as software; the short circuit also keeps `info`
  // from being read unfilled.
  software_ = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
              std::strcmp(info.name, "software") == 0;
  Resize();
}

WindowPresenter::~WindowPresenter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // The texture goes first, since destroying a renderer frees its textures too.
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::Resize() {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
    ow = ww;
    oh = wh;
  }
  layout_ = MakeLayout(ww, wh, ow, oh);
  // For a 1280 x 720 output the image is 960 x 720 and both factors are 3: a GPU gets a 960 x 600
  // texture and stretches it, while the software path fills all 960 x 720 itself.
  int tw = kScreenWidth * layout_.kx, th = kScreenHeight * layout_.ky;
  if (software_) {
    tw = layout_.image.w;
    th = layout_.image.h;
    // The factors follow from the image size, so an unchanged size needs no new set-up.
    if (scaler_.width() != tw || scaler_.height() != th) scaler_.Configure(layout_.kx, layout_.ky, tw, th);
  }
  if (texture_ != nullptr && tw == textureW_ && th == textureH_) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
  textureW_ = textureH_ = 0;
  if (texture_ == nullptr) return;
  // The whole-number enlargement is the texture; the rest of the way is smooth.
  SDL_SetTextureScaleMode(texture_, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  textureW_ = tw;
  textureH_ = th;
}

void WindowPresenter::Reset() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // With the pointer null, Resize cannot keep the old texture although the size is unchanged.
  texture_ = nullptr;
  Resize();
}

void WindowPresenter::Present(const ScreenImage& image) {
  if (!ok()) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    if (software_)
      scaler_.Scale(image, palette_, pixels, pitch);
    else
      Enlarge(image, palette_, layout_.kx, layout_.ky, pixels, pitch);
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing on each frame paints the bars, as the copy covers only the image rectangle.
  SDL_RenderClear(renderer_);
  SDL_Rect dst{layout_.image.x, layout_.image.y, layout_.image.w, layout_.image.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace orvex
