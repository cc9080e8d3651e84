#include "backends/web/web_devices.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/mouse_driver.h"
#include "machine/palette.h"

// The page's side of the devices (page/*.js, orvexPage: start.js).
// clang-format off
EM_JS(int, orvex_next_input, (int* a, int* b), {
  const e = orvexPage.queue.shift();
  if (!e) return 0;
  HEAP32[a >> 2] = e[1] | 0;
  HEAP32[b >> 2] = e[2] | 0;
  return e[0];
});
EM_JS(int, orvex_peek_input, (), {
  const e = orvexPage.queue[0];
  return e ? e[0] : 0;
});
EM_JS(void, orvex_present, (const unsigned char* pixels, int immediate), {
  orvexPage.present(HEAPU8.subarray(pixels, pixels + 64000), immediate);
});
EM_JS(void, orvex_set_palette, (const unsigned char* rgb), { orvexPage.setPalette(HEAPU8.subarray(rgb, rgb + 768)); });
EM_JS(void, orvex_set_graphicsShown_mode, (int on), { orvexPage.setGraphicsMode(!!on); });
EM_JS(void, orvex_set_unsaved, (int on), { orvexPage.unsaved = !!on; });
EM_JS(void, orvex_mark_open_file, (const char* name), { orvexPage.markOpenFile(UTF8ToString(name)); });
EM_JS(void, orvex_sound, (int hz), { orvexPage.sound(hz); });
EM_JS(void, orvex_console_write, (const char* text, int length), {
  orvexPage.consoleWrite(HEAPU8.slice(text, text + length));
});
EM_JS(void, orvex_console_clear, (), { orvexPage.consoleClear(); });
EM_JS(void, orvex_keys_wanted, (int on), { orvexPage.keysWanted(!!on); });
EM_JS(void, orvex_pointer_at, (int x, int y, int left, int top, int right, int bottom), {
  orvexPage.pointerAt(x, y, left, top, right, bottom);
});
// clang-format on

namespace orvex {

namespace {

// The page's input queue: what page/input_queue.js puts in it.
enum Input { kNone, kMove, kButtons, kCode, kExtended, kBreak, kText, kShow, kMoveBy };

}  // namespace

WebDevices::WebDevices() {
  static_assert(sizeof(Rgb) == 3);
  orvex_set_palette(&kDefaultPalette[0].r);
}

bool WebDevices::FeedQueuedInput(Machine& m, FeedLimit limit) {
  // The page's handlers run only while the program waits, so the queue can
  // have grown only since the last wait.
  if (!inputMayBeQueued_) return false;
  inputMayBeQueued_ = false;
  bool changed = false;
  int a = 0, b = 0;
  for (int kind;;) {
    if (limit == FeedLimit::kChangeOrMotion) {
      int next = orvex_peek_input();
      if (next == kMove || next == kMoveBy) {
        inputMayBeQueued_ = true;
        return changed;
      }
    }
    if ((kind = orvex_next_input(&a, &b)) == kNone) break;
    switch (kind) {
      case kMove:
      case kMoveBy: {
        int x = m.mouse.x, y = m.mouse.y;
        // By a motion (a touchpad's) from where the program's pointer is,
        // which the program may have moved since the page last looked.
        if (kind == kMoveBy)
          MouseDeviceMoveTo(m.mouse, 2 * (PointerColumn(m.mouse) + a) + 1, PointerRow(m.mouse) + b);
        else
          MouseDeviceMoveTo(m.mouse, 2 * a + 1, b);
        if (m.mouse.x == x && m.mouse.y == y) break;
        changed = true;
        // Each position the page saw is one the program reads: a stroke
        // drawn fast is as whole as the hand drew it.
        if (limit != FeedLimit::kNone) {
          inputMayBeQueued_ = true;
          return true;
        }
        break;
      }
      case kButtons: {
        uint16_t before = m.mouse.buttons;
        for (int bit = 0; bit < 3; ++bit) MouseDeviceButton(m.mouse, bit, (a & (1 << bit)) != 0);
        if (m.mouse.buttons == before) break;
        changed = true;
        // The rest waits: the program must see the buttons as they are now.
        if (limit != FeedLimit::kNone) {
          inputMayBeQueued_ = true;
          return true;
        }
        break;
      }
      case kCode:
        KeyboardPush(m.keys, static_cast<uint8_t>(a));
        changed = true;
        break;
      case kExtended:
        KeyboardPushExtended(m.keys, static_cast<uint8_t>(a));
        changed = true;
        break;
      case kBreak:
        m.keys.breakPending = true;
        changed = true;
        break;
      case kText:
        if (std::optional<uint8_t> code = Cp437Code(static_cast<char32_t>(a)); code && *code >= 32) {
          KeyboardPush(m.keys, *code);
          changed = true;
        }
        break;
      // The test driver asks for the picture as it is.
      case kShow: ShowPicture(m, true); break;
      default: break;
    }
  }
  return changed;
}

bool WebDevices::FollowScreenMode(Machine& m) {
  bool modeChanged = m.screen.graphicsMode != graphicsShown_;
  if (modeChanged) {
    graphicsShown_ = m.screen.graphicsMode;
    orvex_set_graphicsShown_mode(graphicsShown_ ? 1 : 0);
  }
  return modeChanged;
}

void WebDevices::TellPageWhatIsUnsaved(Machine& m) {
  bool unsaved = m.unsavedCopy && m.unsavedCopy() != nullptr;
  if (unsaved != unsavedShown_) {
    unsavedShown_ = unsaved;
    orvex_set_unsaved(unsaved ? 1 : 0);
  }
  std::string open = m.openFileName ? m.openFileName() : std::string();
  if (open != openFileShown_) {
    openFileShown_ = open;
    orvex_mark_open_file(open.c_str());
  }
}

void WebDevices::TellPageWhereThePointerIs(Machine& m) {
  const MouseDriver& d = m.mouse;
  PointerTold now{PointerColumn(d), PointerRow(d), d.minX / 2, d.minY, d.maxX / 2, d.maxY};
  if (now == pointerShown_) return;
  pointerShown_ = now;
  orvex_pointer_at(now.x, now.y, now.left, now.top, now.right, now.bottom);
}

void WebDevices::ShowPicture(Machine& m, bool immediate) {
  ComposeView(m.screen, m.mouse, image_);
  orvex_present(image_.data(), immediate ? 1 : 0);
}

void WebDevices::WantKeys(bool on) {
  if (on == keysWanted_) return;
  keysWanted_ = on;
  orvex_keys_wanted(on ? 1 : 0);
}

void WebDevices::PlayTone(uint16_t hz) { orvex_sound(hz); }

void WebDevices::WriteConsole(std::string_view text) {
  orvex_console_write(text.data(), static_cast<int>(text.size()));
}

void WebDevices::ClearConsole() { orvex_console_clear(); }

}  // namespace orvex
