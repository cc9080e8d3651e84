// What the desktop window shows: the presenter on SDL's dummy video driver,
// whose window frame is plain memory that the test reads back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "backends/desktop/presenter.h"
#include "backends/desktop/scaler.h"
#include "machine/palette.h"

namespace orvex {
namespace {

// A picture with every colour, single pixels, long edges both ways and the
// corners set apart.
ScreenImage BusyPicture() {
  ScreenImage image{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      int c = (x / 3 + y / 5 * 17 + (x * y) % 7) & 255;
      if ((x + y) % 11 == 0) c = 15;
      if (x < 2 || y < 2 || x > 317 || y > 197) c = 40 + x % 2 + y % 2 * 2;
      image[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>(c);
    }
  }
  return image;
}

class DummyVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

struct Window {
  SDL_Window* window = nullptr;
  explicit Window(int w, int h, Uint32 flags = 0) {
    window = SDL_CreateWindow("test", 0, 0, w, h, flags | SDL_WINDOW_RESIZABLE);
  }
  ~Window() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  // The window's frame as 0xRRGGBB, row by row.
  std::vector<uint32_t> Pixels() const {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> out;
    if (s == nullptr) return out;
    for (int y = 0; y < s->h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        uint32_t p = 0;
        SDL_memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        out.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
      }
    }
    return out;
  }
};

uint64_t Digest(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t p : pixels) {
    for (int i = 0; i < 3; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

TEST_F(DummyVideo, WindowShowsThePictureAsItAlwaysHas) {
  struct Case {
    int w, h;
    uint64_t digest;
    bool fullScreen = false;
  };
  const Case cases[] =
      {
          {320, 240, 0x158fa11843e15a71ull},       {640, 480, 0x474cf66b3328fea5ull},
          {960, 720, 0x7eef78ead6351030ull},       {1280, 960, 0x839528ff5cdd54a5ull},
          {1600, 1200, 0xd4a14b8de510bf95ull},     {1000, 700, 0xcf278eaa71ac96b4ull},
          {800, 1000, 0x4ee15753127243a0ull},      {1920, 1080, 0x7e3bac59753cddd8ull},
          {333, 250, 0x1410dbd89584d855ull},       {1281, 961, 0x8fde6f3075e85807ull},
          {320, 240, 0x7880b4f0e9a66319ull, true},  // full screen: the dummy display's 1024 x 768
      };
  const ScreenImage picture = BusyPicture();
  for (const Case& c : cases) {
    Window win(c.w, c.h);
    ASSERT_NE(win.window, nullptr) << SDL_GetError();
    if (c.fullScreen) {
      ASSERT_EQ(SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP), 0);
    }
    WindowPresenter presenter(win.window);
    ASSERT_TRUE(presenter.ok()) << SDL_GetError();
    presenter.Present(picture);
    EXPECT_EQ(Digest(win.Pixels()), c.digest) << c.w << "x" << c.h << (c.fullScreen ? " full screen" : "");
  }
}

// Presents that follow the first send only what changed: after any run
// of pictures and sizes the window shows what a first present would.
TEST_F(DummyVideo, LaterPresentsLeaveTheWindowAsAFirstPresentWould) {
  ScreenImage moved = BusyPicture();
  for (int y = 60; y < 76; ++y)  // a pointer-sized change, and one at the bottom edge
    for (int x = 100; x < 110; ++x) moved[static_cast<std::size_t>(y * kScreenWidth + x)] ^= 0x0F;
  moved[static_cast<std::size_t>(199 * kScreenWidth + 5)] = 0;
  ScreenImage blank{};
  struct Step {
    int w, h;
    const ScreenImage* picture;
  };
  const ScreenImage busy = BusyPicture();
  const Step steps[] = {{1000, 700, &moved},  {1000, 700, &busy},  {1000, 700, &busy},   {1000, 700, &blank},
                        {1280, 1024, &blank}, {1280, 1024, &busy}, {1280, 1024, &moved}, {333, 250, &moved},
                        {333, 250, &busy},    {960, 720, &busy},   {960, 720, &moved}};
  Window win(1000, 700);
  ASSERT_NE(win.window, nullptr) << SDL_GetError();
  WindowPresenter presenter(win.window);
  presenter.Present(busy);
  for (const Step& s : steps) {
    int w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    if (w != s.w || h != s.h) {
      SDL_SetWindowSize(win.window, s.w, s.h);
      presenter.Resize();
    }
    presenter.Present(*s.picture);
    Window fresh(s.w, s.h);
    WindowPresenter first(fresh.window);
    first.Present(*s.picture);
    EXPECT_TRUE(win.Pixels() == fresh.Pixels()) << s.w << "x" << s.h;
  }
}

// The pointer's pixel is the one the window shows under it: at the centre
// of each screen pixel, as far as the pointer maps it, its own colour.
TEST_F(DummyVideo, PointerPointsAtThePixelShownUnderIt) {
  const Palette32 palette = ToXrgb(kDefaultPalette);
  const ScreenImage picture = BusyPicture();
  const int sizes[][2] = {{640, 480}, {960, 720}, {1280, 960}, {1280, 1024}, {1920, 1080}, {1000, 700}};
  for (const auto& size : sizes) {
    Window win(size[0], size[1]);
    WindowPresenter presenter(win.window);
    presenter.Present(picture);
    const std::vector<uint32_t> shown = win.Pixels();
    int wrong = 0;
    for (int py = 0; py < kScreenHeight; ++py) {
      for (int px = 0; px < kScreenWidth; ++px) {
        WindowPoint at = ScreenToWindow(presenter.layout(), px, py);
        ASSERT_EQ(WindowToScreen(presenter.layout(), at.x, at.y), (ScreenPoint{px, py, true}));
        uint32_t want = palette[picture[static_cast<std::size_t>(py * kScreenWidth + px)]] & 0xFFFFFFu;
        if (shown[static_cast<std::size_t>(at.y * size[0] + at.x)] != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << size[0] << "x" << size[1];
  }
}

}  // namespace
}  // namespace orvex
