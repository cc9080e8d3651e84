#pragma once
#include "platform/desktop/scaler.h"
#include "platform/view.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace orvex {

// Sets SDL's hints for the renderer before its video subsystem starts. Without
// a GPU (no DRM render node) SDL's default OpenGL path would run on a
// software GL, many times heavier than SDL's own software renderer; with one
// the accelerated default stays. A renderer the user chose
// (SDL_RENDER_DRIVER) is kept. Presents never wait for the display's
// refresh: the program's polling must not block on them.
void ChooseRenderer();

// Shows screen images in a window: the palette indices enlarged by whole
// numbers with sharp pixels, then smoothly to the 4:3 rectangle that fits
// the window, black bars around it. A GPU takes the smooth step; without
// one SharpScaler does it all.
class WindowPresenter {
 public:
  explicit WindowPresenter(SDL_Window* window);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  bool ok() const { return renderer_ != nullptr && texture_ != nullptr; }
  // Takes on the window's current size.
  void Resize();
  // After the renderer lost its textures.
  void Reset();
  void Present(const ScreenImage& image);
  const Layout& layout() const { return layout_; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  // SDL's software renderer scales smoothly at many times the cost of
  // SharpScaler; there the texture is the picture at its final size.
  bool software_ = false;
  SharpScaler scaler_;
  Layout layout_;
  Palette32 palette_;
};

}  // namespace orvex
