#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <SDL_rect.h>

#include "backends/desktop/scaler.h"
#include "machine/view.h"

struct SDL_Window;
struct SDL_Surface;

namespace orvex {

// Sets SDL's hint for the window's frame once its video subsystem runs and
// before any window has a frame: on X11 the frame is a shared-memory image
// that the display shows as it is, not a texture of a renderer, which would
// hold a second copy of the window and on a machine without a GPU run a
// software OpenGL.
void ChooseFramebuffer();

// Shows screen images in a window: the palette indices enlarged by whole
// numbers with sharp pixels, then smoothly to the 4:3 rectangle that fits
// the window, black bars around it. SharpScaler writes straight into the
// window's own frame, a row at a time, and only the rows whose screen rows
// changed since the last present are scaled and sent to the display.
class WindowPresenter {
 public:
  explicit WindowPresenter(SDL_Window* window);
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  bool ok() const { return ok_; }
  // Takes on the window's current size.
  void Resize();
  // The next present draws the whole window, as after it was uncovered.
  void Invalidate() { whole_ = true; }
  void Present(const ScreenImage& image);
  const Layout& layout() const { return layout_; }

 private:
  void Configure(int outputW, int outputH);
  void ClearBars(SDL_Surface* frame);

  SDL_Window* window_;
  bool ok_ = false;
  SDL_Surface* frame_ = nullptr;  // the window's frame the last present drew into
  bool whole_ = true;
  SharpScaler scaler_;
  Layout layout_;
  Palette32 palette_;
  ScreenImage shown_{};        // the picture the window shows
  std::vector<uint32_t> row_;  // a row on its way to a frame that is not XRGB
  // Runs of output rows to send. Each changed screen row touches one run
  // of output rows, next to that of its neighbour, so there are at most
  // half as many runs as screen rows; any more would join the last.
  std::array<SDL_Rect, kScreenHeight / 2 + 1> dirty_{};
};

}  // namespace orvex
