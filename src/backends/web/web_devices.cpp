#include "backends/web/web_devices.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/palette.h"

// The page's side of the devices (page/*.js, orvexPage: start.js).
// clang-format off
EM_JS(int, orvex_next_event, (int* a, int* b), {
  const e = orvexPage.queue.shift();
  if (!e) return 0;
  HEAP32[a >> 2] = e[1] | 0;
  HEAP32[b >> 2] = e[2] | 0;
  return e[0];
});
EM_JS(void, orvex_present, (const unsigned char* pixels, int immediate), {
  orvexPage.present(HEAPU8.subarray(pixels, pixels + 64000), immediate);
});
EM_JS(void, orvex_palette, (const unsigned char* rgb), { orvexPage.setPalette(HEAPU8.subarray(rgb, rgb + 768)); });
EM_JS(void, orvex_graphics, (int on), { orvexPage.graphics(on); });
EM_JS(void, orvex_changed, (int on), { orvexPage.changed = !!on; });
EM_JS(void, orvex_open_file, (const char* name), { orvexPage.openFile(UTF8ToString(name)); });
EM_JS(void, orvex_sound, (int hz), { orvexPage.sound(hz); });
EM_JS(void, orvex_console, (const char* text, int length), {
  orvexPage.console(HEAPU8.slice(text, text + length));
});
EM_JS(void, orvex_console_clear, (), { orvexPage.consoleClear(); });
EM_JS(double, orvex_step_target, (), { return orvexPage.step.target; });
EM_JS(void, orvex_keys_wanted, (int on), { orvexPage.keysWanted(!!on); });
EM_JS(int, orvex_peek_event, (), {
  const e = orvexPage.queue[0];
  return e ? e[0] : 0;
});
EM_ASYNC_JS(void, orvex_wait, (double ms, int fresh), { await orvexPage.wait(ms, !!fresh); });
EM_ASYNC_JS(void, orvex_step_wait, (double now), { await orvexPage.stepWait(now); });
// clang-format on

namespace orvex {

namespace {

// The page's input queue: what page/input_queue.js puts in it.
enum Event { kNone, kMove, kButtons, kCode, kExtended, kBreak, kText, kShow };

constexpr double kFrameMs = 1000.0 / 60.0;

}  // namespace

WebDevices::WebDevices(bool stepped) : stepped_(stepped) {
  static_assert(sizeof(Rgb) == 3);
  orvex_palette(&kDefaultPalette[0].r);
}

bool WebDevices::Drain(Machine& m, bool reading) {
  // The page's handlers run only while the program waits, so the queue can
  // have grown only since the last wait.
  if (!queued_) return false;
  queued_ = false;
  int a = 0, b = 0;
  for (int kind;;) {
    // A motion waits for the next mouse or key read: one taken by a call
    // in between (a hide, a delay) is a position no read sees.
    if (!stepped_ && !reading && orvex_peek_event() == kMove) {
      queued_ = true;
      return false;
    }
    if ((kind = orvex_next_event(&a, &b)) == kNone) break;
    switch (kind) {
      case kMove: {
        int x = m.mouse.x, y = m.mouse.y;
        MouseDeviceMoveTo(m.mouse, 2 * a + 1, b);
        if (m.mouse.x == x && m.mouse.y == y) break;
        poll_.Changed();
        // Each position the page saw is one the program reads: a stroke
        // drawn fast is as whole as the hand drew it.
        if (!stepped_) {
          queued_ = true;
          return true;
        }
        break;
      }
      case kButtons: {
        uint16_t before = m.mouse.buttons;
        for (int bit = 0; bit < 3; ++bit) MouseDeviceButton(m.mouse, bit, (a & (1 << bit)) != 0);
        if (m.mouse.buttons == before) break;
        poll_.Changed();
        // The rest waits: the program must see the buttons as they are now.
        if (!stepped_) {
          queued_ = true;
          return true;
        }
        break;
      }
      case kCode:
        KeyboardPush(m.keys, static_cast<uint8_t>(a));
        poll_.Changed();
        break;
      case kExtended:
        KeyboardPushExtended(m.keys, static_cast<uint8_t>(a));
        poll_.Changed();
        break;
      case kBreak:
        m.keys.breakPending = true;
        poll_.Changed();
        break;
      case kText:
        if (std::optional<uint8_t> code = Cp437Code(static_cast<char32_t>(a)); code && *code >= 32) {
          KeyboardPush(m.keys, *code);
          poll_.Changed();
        }
        break;
      case kShow: Present(m); break;
      default: break;
    }
  }
  return false;
}

void WebDevices::Service(Machine& m, bool reading) {
  if (m.screen.graphicsMode != graphics_) {
    graphics_ = m.screen.graphicsMode;
    orvex_graphics(graphics_ ? 1 : 0);
    shown_.reset();
    poll_.Changed();
  }
  bool changed = changed_ != nullptr && *changed_;
  if (changed != changedShown_) {
    changedShown_ = changed;
    orvex_changed(changed ? 1 : 0);
  }
  if (openFile_) {
    std::string open = openFile_();
    if (open != openFileShown_) {
      openFileShown_ = open;
      orvex_open_file(open.c_str());
    }
  }
  if (stepped_) return;
  Drain(m, reading);
  if (Pending(m) && emscripten_get_now() - lastPresent_ >= kFrameMs) Present(m);
}

bool WebDevices::Pending(const Machine& m) const { return graphics_ && (!shown_ || *shown_ != ShownPicture::Of(m)); }

void WebDevices::Present(Machine& m) {
  ComposeView(m.screen, m.mouse, image_);
  orvex_present(image_.data(), stepped_ ? 1 : 0);
  shown_ = ShownPicture::Of(m);
  lastPresent_ = emscripten_get_now();
}

void WebDevices::Sleep(Machine& m, double ms, bool fresh) {
  // The picture as it stands goes to the next frame before the wait.
  if (Pending(m)) Present(m);
  witness_->Idle();
  orvex_wait(ms, fresh ? 1 : 0);
  queued_ = true;
}

void WebDevices::StepWait(double now) {
  witness_->Idle();
  orvex_step_wait(now);
  queued_ = true;
  target_ = orvex_step_target();
}

void WebDevices::StepUntil(Machine& m, uint64_t until) {
  for (;;) {
    Drain(m, true);
    if (target_ > static_cast<double>(until)) return;
    // Before the first stop the driver may have named its time already.
    target_ = orvex_step_target();
    if (target_ > static_cast<double>(until)) return;
    StepWait(static_cast<double>(until));
  }
}

// ---------------------------------------------------------------------------

void WebDevices::WantKeys(bool on) {
  if (on == keysWanted_) return;
  keysWanted_ = on;
  orvex_keys_wanted(on ? 1 : 0);
}

void WebDevices::MouseCall(Machine& m, Registers& r) {
  WantKeys(false);
  bool read = r.ax == 3;
  Service(m, read);
  if (stepped_) {
    StepUntil(m, now_);
    MouseInterrupt(m.mouse, r);
    if (read) ++now_;
    return;
  }
  if (!read) {
    poll_.Changed();
    MouseInterrupt(m.mouse, r);
    return;
  }
  Registers answer = r;
  MouseInterrupt(m.mouse, answer);
  if (poll_.ReadRepeats(m, answer)) {
    Sleep(m, -1);
    Drain(m, true);
  }
  MouseInterrupt(m.mouse, r);
  poll_.Read(m, r);
}

bool WebDevices::KeyPressed(Machine& m) {
  WantKeys(true);
  Service(m, true);
  if (stepped_) {
    StepUntil(m, now_);
    ++now_;
    return !m.keys.buffer.empty();
  }
  if (poll_.KeyPollRepeats(m)) {
    Sleep(m, -1);
    Drain(m, true);
  }
  bool waiting = !m.keys.buffer.empty();
  poll_.KeyPolled(m, waiting);
  return waiting;
}

uint8_t WebDevices::ReadKey(Machine& m) {
  WantKeys(true);
  Service(m, true);
  poll_.Changed();
  if (stepped_) {
    StepUntil(m, now_);
    // Nothing waiting: time runs on to the driver's next input.
    while (m.keys.buffer.empty() && !m.keys.breakPending) {
      if (std::isfinite(target_)) now_ = std::max(now_, static_cast<uint64_t>(target_));
      StepWait(static_cast<double>(now_));
      Drain(m, true);
    }
  } else {
    while (m.keys.buffer.empty() && !m.keys.breakPending) {
      Sleep(m, -1);
      Drain(m, true);
    }
  }
  return KeyboardPop(m.keys);
}

void WebDevices::Delay(Machine& m, uint32_t ms) {
  Service(m);
  poll_.Changed();
  if (stepped_) {
    StepUntil(m, now_ + ms);
    now_ += ms;
    return;
  }
  double deadline = emscripten_get_now() + ms;
  for (;;) {
    double now = emscripten_get_now();
    if (now >= deadline) break;
    // Only new input ends the wait early: a motion left for the next read
    // does not.
    Sleep(m, deadline - now, true);
    Service(m);
  }
  poll_.Changed();
}

void WebDevices::Sound(Machine& m, uint16_t hz) {
  Service(m);
  if (stepped_) StepUntil(m, now_);
  poll_.Changed();
  orvex_sound(hz);
}

void WebDevices::NoSound(Machine& m) {
  Service(m);
  poll_.Changed();
  orvex_sound(0);
}

uint32_t WebDevices::TimeOfDay(Machine& m) {
  Service(m);
  poll_.Changed();
  if (stepped_) {
    StepUntil(m, now_);
    return static_cast<uint32_t>(now_ % 86'400'000u);
  }
  double ms = EM_ASM_DOUBLE({
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  });
  return static_cast<uint32_t>(ms);
}

void WebDevices::ConsoleWrite(Machine&, std::string_view text) {
  poll_.Changed();
  orvex_console(text.data(), static_cast<int>(text.size()));
}

void WebDevices::ClearTextScreen(Machine& m) {
  Service(m);
  poll_.Changed();
  orvex_console_clear();
}

}  // namespace orvex
