// The translation of SDL's events into what the desktop's devices do: no
// window and no display, only the events as SDL delivers them.
#include "backends/desktop/event_translation.h"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orvex {
namespace {

// TranslateEvent takes this type as an argument and knows the wake by it. It lies in the range SDL
// leaves to applications, so it cannot equal the type of a quit, window, pointer, key or text
// event in the tables.
constexpr uint32_t kWake = SDL_USEREVENT + 3;

SDL_Event OfType(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

SDL_Event Window(uint8_t event) {
  SDL_Event e = OfType(SDL_WINDOWEVENT);
  e.window.event = event;
  return e;
}

SDL_Event Display(uint8_t event) {
  SDL_Event e = OfType(SDL_DISPLAYEVENT);
  e.display.event = event;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e = OfType(SDL_MOUSEMOTION);
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL's own button numbers go in here (left 1, middle 2, right 3), while the expected actions
// count left 0, right 1 and middle 2, so the rows also pin down that renumbering.
SDL_Event Button(uint32_t type, uint8_t button, int x, int y) {
  SDL_Event e = OfType(type);
  e.button.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A row that leaves out the last two arguments is a first press with no modifier. `mod` carries
// lock states as well as held keys: with KMOD_NUM keypad 8 is left to its text event, without it
// the press gives extended code 72.
SDL_Event Key(uint32_t type, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
  SDL_Event e = OfType(type);
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// strncpy fills the rest of the copied range with zeros, so a string shorter than the field ends
// in a null; the longest one here has five bytes.
SDL_Event Text(const char* utf8) {
  SDL_Event e = OfType(SDL_TEXTINPUT);
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

EventAction Do(EventAction::Kind kind) {
  EventAction a;
  a.kind = kind;
  return a;
}

// The defaults match what a plain pointer action is expected to hold, button 0 and not down, since
// the whole action is compared and not just its kind and place.
EventAction At(EventAction::Kind kind, int x, int y, int button = 0, bool down = false) {
  EventAction a = Do(kind);
  a.x = x;
  a.y = y;
  a.button = button;
  a.down = down;
  return a;
}

EventAction Value(EventAction::Kind kind, uint8_t value) {
  EventAction a = Do(kind);
  a.value = value;
  return a;
}

// The codes are bytes of code page 437, not UTF-8: the five bytes of "\xC3\xA9\xE2\x96\x91" become
// the two codes 130 and 176.
EventAction Typed(std::vector<uint8_t> codes) {
  EventAction a = Do(EventAction::Text);
  a.codes = std::move(codes);
  return a;
}

// Each row is one call with its own memory before and after, so no row depends on another and they
// can be reordered or added to freely.
TEST(DesktopEvents, EachEventAsksTheDevicesForWhatItMeans) {
  using A = EventAction;
  // The first flag is set by the close box's close and makes the next quit ask for nothing. The
  // second is set by a key press that is handled as a key, and makes the text that follows it be
  // dropped, so one press does not arrive twice.
  const EventMemory fresh{}, afterClose{true, false}, suppressing{false, true};
  struct Case {
    const char* name;
    SDL_Event event;
    EventMemory before;
    EventAction action;
    // The memory matters as much as the action: an event that asks for nothing may still clear a
    // flag, as a moved window or a key release does, or keep it, as the wake does.
    EventMemory after;
  };
  // An action of {} means the event asks for nothing. Held Alt+Enter is such a row, yet it still
  // ends in `suppressing`: the repeat must not switch full screen again, and its text must not get
  // through either. Right Alt differs from left Alt, because AltGr+Q has to reach the program as
  // text, while left Alt+A gives extended code 30.
  const Case cases[] = {
      // The watch's wake keeps what the close box began.
      {"wake", OfType(kWake), afterClose, Do(A::Wake), afterClose},
      {"quit", OfType(SDL_QUIT), fresh, Do(A::Close), fresh},
      {"the close box's close", Window(SDL_WINDOWEVENT_CLOSE), fresh, Do(A::Close), afterClose},
      {"the quit right after it", OfType(SDL_QUIT), afterClose, {}, fresh},
      {"a quit after something else", OfType(SDL_QUIT), fresh, Do(A::Close), fresh},
      {"a new size", Window(SDL_WINDOWEVENT_SIZE_CHANGED), afterClose, Do(A::Resized), fresh},
      {"uncovered", Window(SDL_WINDOWEVENT_EXPOSED), fresh, Do(A::Uncovered), fresh},
      {"restored", Window(SDL_WINDOWEVENT_RESTORED), fresh, Do(A::Uncovered), fresh},
      {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), fresh, Do(A::FocusLost), fresh},
      {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), fresh, Do(A::FocusGained), fresh},
      {"the pointer enters", Window(SDL_WINDOWEVENT_ENTER), fresh, Do(A::FocusGained), fresh},
      {"the window moves", Window(SDL_WINDOWEVENT_MOVED), fresh, {}, fresh},
      {"the pointer leaves", Window(SDL_WINDOWEVENT_LEAVE), fresh, {}, fresh},
      {"a display added", Display(SDL_DISPLAYEVENT_CONNECTED), afterClose, {}, fresh},
      {"a display turned", Display(SDL_DISPLAYEVENT_ORIENTATION), fresh, {}, fresh},
      {"motion", Motion(640, 12), fresh, At(A::Pointer, 640, 12), fresh},
      {"left down", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), fresh, At(A::Button, 5, 6, 0, true), fresh},
      {"left up", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6), fresh, At(A::Button, 5, 6, 0, false), fresh},
      {"right down", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8), fresh, At(A::Button, 7, 8, 1, true), fresh},
      {"middle up", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 9, 1), fresh, At(A::Button, 9, 1, 2, false), fresh},
      {"a fourth button only moves", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 3, 4), fresh, At(A::Pointer, 3, 4),
       fresh},
      {"a types text", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), suppressing, {}, fresh},
      {"Esc", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), fresh, Value(A::Code, 27), suppressing},
      {"Ctrl+A", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL), fresh, Value(A::Code, 1), suppressing},
      {"Shift+Tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT), fresh, Value(A::Extended, 15),
       suppressing},
      {"F1", Key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1), fresh, Value(A::Extended, 59), suppressing},
      {"left Alt+A", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LALT), fresh, Value(A::Extended, 30), suppressing},
      {"AltGr+Q types text", Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), fresh, {}, fresh},
      {"keypad 8 without Num Lock", Key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8), fresh, Value(A::Extended, 72),
       suppressing},
      {"keypad 8 with Num Lock types", Key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), fresh, {}, fresh},
      {"Ctrl+Pause", Key(SDL_KEYDOWN, SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL), fresh, Do(A::Break), suppressing},
      {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), fresh, Do(A::FullScreen),
       suppressing},
      {"Alt+Enter held", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1), fresh, {}, suppressing},
      {"a key up", Key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), suppressing, {}, fresh},
      {"text", Text("ab"), fresh, Typed({'a', 'b'}), fresh},
      {"text in code page 437", Text("\xC3\xA9\xE2\x96\x91"), fresh, Typed({130, 176}), fresh},
      {"text the code page lacks", Text("\xE2\x82\xAC"), fresh, {}, fresh},
      {"text of a press the program had", Text("a"), suppressing, {}, suppressing},
  };
  for (const Case& c : cases) {
    TranslatedEvent t = TranslateEvent(c.event, kWake, c.before);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    EXPECT_EQ(t.action, c.action) << c.name;
    EXPECT_EQ(t.memory, c.after) << c.name;
  }
}

// The close box's close and quit make one request; a quit of its own after
// anything else between is one too.
TEST(DesktopEvents, TheCloseBoxAsksOnce) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int closes;
  };
  // In "close, motion, quit" the close asks once, the motion clears the flag and the quit asks
  // again, which makes 2. In "close twice" both closes ask and only the quit is swallowed, also 2.
  // The wake leaves the flag alone, so "close, wake, quit" stays at 1.
  const Case cases[] = {
      {"close, quit", {Window(SDL_WINDOWEVENT_CLOSE), OfType(SDL_QUIT)}, 1},
      {"close, wake, quit", {Window(SDL_WINDOWEVENT_CLOSE), OfType(kWake), OfType(SDL_QUIT)}, 1},
      {"close, motion, quit", {Window(SDL_WINDOWEVENT_CLOSE), Motion(1, 1), OfType(SDL_QUIT)}, 2},
      {"close twice", {Window(SDL_WINDOWEVENT_CLOSE), Window(SDL_WINDOWEVENT_CLOSE), OfType(SDL_QUIT)}, 2},
      {"quit, quit", {OfType(SDL_QUIT), OfType(SDL_QUIT)}, 2},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a close at the end of one case cannot swallow a quit in the
    // next.
    EventMemory memory;
    int closes = 0;
    for (const SDL_Event& e : c.events) {
      TranslatedEvent t = TranslateEvent(e, kWake, memory);
      // Handing the memory on is what links the events; without it the quit would be judged as if
      // no close had come before it.
      memory = t.memory;
      closes += t.action.kind == EventAction::Close;
    }
    EXPECT_EQ(closes, c.closes) << c.name;
  }
}

}  // namespace
}  // namespace orvex
