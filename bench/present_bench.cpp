// The cost of one frame of the desktop window as the pointer moves: the
// pointer composed over the screen and the changed rows scaled into the
// window's frame. Runs on SDL's dummy video driver, so that no display is
// needed; bench/desktop_compare.sh measures the whole program on a display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "backends/desktop/desktop_devices.h"
#include "machine/mouse_driver.h"
#include "machine/surface.h"
#include "machine/view.h"

namespace {

void BM_PresentFrame(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, w, h, 0);
  if (window == nullptr) {
    state.SkipWithError(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  {
    orvex::WindowPresenter presenter(window);
    if (!presenter.ok()) state.SkipWithError(SDL_GetError());

    // A busy picture (every colour in bands) under the driver's arrow.
    orvex::GraphicsSurface screen;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = static_cast<uint8_t>(i * 7 / 13);
    orvex::MouseDriver mouse;
    orvex::Registers r;
    orvex::MouseInterrupt(mouse, r);  // reset: the default arrow
    r.ax = 1;
    orvex::MouseInterrupt(mouse, r);
    orvex::ScreenImage image;
    int step = 0;
    for (auto _ : state) {
      if (!presenter.ok()) break;
      orvex::MouseDeviceMoveTo(mouse, 2 * (step % 320), (step / 2) % 200);  // a frame that changed
      ++step;
      orvex::ComposeView(screen, mouse, image);
      presenter.Present(image);
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentFrame)->Args({1280, 960})->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

}  // namespace
