/*
 * Turns one SDL event into at most one action for the desktop's devices. What has to last from one
 * event to the next travels in the memory: the caller passes in what the previous call returned,
 * so events must be translated in the order they came. A key press goes through MapKeyDown, and
 * the suppressText it leaves behind decides whether the text event after it is dropped. An event
 * with no meaning here gives Nothing, but may still change the memory.
 */
#include "backends/desktop/event_translation.h"

#include <SDL_events.h>

#include <utility>

#include "backends/desktop/keymap.h"
#include "machine/cp437.h"

namespace orvex {
namespace {

EventAction Of(EventAction::Kind kind) {
  EventAction a;
  a.kind = kind;
  return a;
}

EventAction PointerAt(int x, int y) {
  EventAction a = Of(EventAction::Pointer);
  a.x = x;
  a.y = y;
  return a;
}

EventAction WithValue(EventAction::Kind kind, uint8_t value) {
  EventAction a = Of(kind);
  a.value = value;
  return a;
}

EventAction FromWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE: return Of(EventAction::Close);
    case SDL_WINDOWEVENT_SIZE_CHANGED: return Of(EventAction::Resized);
    case SDL_WINDOWEVENT_FOCUS_LOST: return Of(EventAction::FocusLost);
    // The pointer coming in counts like the keyboard focus, so a warp held back for either can go
    // ahead.
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_FOCUS_GAINED: return Of(EventAction::FocusGained);
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: return Of(EventAction::Uncovered);
    default: return {};
  }
}

EventAction FromButton(const SDL_MouseButtonEvent& b) {
  // SDL numbers the middle button 2 and the right one 3, while the bits here run left, right,
  // middle, so its number cannot serve as the bit.
  int bit = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : b.button == SDL_BUTTON_MIDDLE ? 2 : -1;
  // The PC's mouse had three buttons; the others only move the pointer.
  if (bit < 0) return PointerAt(b.x, b.y);
  EventAction a = PointerAt(b.x, b.y);
  a.kind = EventAction::Button;
  a.button = bit;
  a.down = b.type == SDL_MOUSEBUTTONDOWN;
  return a;
}

// Sets memory.suppressText as the press asks.
EventAction FromKeyDown(const SDL_KeyboardEvent& key, EventMemory& memory) {
  uint16_t mod = key.keysym.mod;
  KeyMods mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_RALT) != 0,
               (mod & KMOD_NUM) != 0};
  KeyAction a = MapKeyDown(key.keysym.sym, key.keysym.scancode, mods);
  // Overwritten by each press: Ctrl+A sets it, and a plain B after it clears it again, so that the
  // B arrives as text.
  memory.suppressText = a.suppressText;
  switch (a.kind) {
    case KeyAction::Code: return WithValue(EventAction::Code, a.value);
    case KeyAction::Extended: return WithValue(EventAction::Extended, a.value);
    case KeyAction::Break: return Of(EventAction::Break);
    // A held Alt+Enter toggles once.
    case KeyAction::FullScreen: return key.repeat == 0 ? Of(EventAction::FullScreen) : EventAction{};
    case KeyAction::None: break;
  }
  return {};
}

EventAction FromText(const char* utf8, const EventMemory& memory) {
  if (memory.suppressText) return {};
  // What the code page lacks cannot be typed.
  EventAction typed = Of(EventAction::Text);
  Utf8ToCp437(utf8, typed.codes);
  if (typed.codes.empty()) return {};
  return typed;
}

}  // namespace

TranslatedEvent TranslateEvent(const SDL_Event& e, uint32_t wakeType, EventMemory memory) {
  // Returns before the memory changes, so a wake between a close and its quit does not make the
  // quit a second request.
  if (e.type == wakeType) return {Of(EventAction::Wake), memory};
  // The close box of the only window sends a close and right after it a
  // quit; one use, one request.
  bool afterClose = memory.quitFollowsClose;
  // Only a quit that comes next is swallowed: a close, a mouse motion and then a quit give two
  // Close actions.
  memory.quitFollowsClose = false;
  EventAction action;
  switch (e.type) {
    case SDL_QUIT:
      if (!afterClose) action = Of(EventAction::Close);
      break;
    case SDL_WINDOWEVENT:
      action = FromWindowEvent(e.window.event);
      memory.quitFollowsClose = action.kind == EventAction::Close;
      break;
    case SDL_MOUSEMOTION: action = PointerAt(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: action = FromButton(e.button); break;
    case SDL_KEYDOWN: action = FromKeyDown(e.key, memory); break;
    case SDL_KEYUP: memory.suppressText = false; break;
    case SDL_TEXTINPUT: action = FromText(e.text.text, memory); break;
    default: break;
  }
  return {std::move(action), memory};
}

}  // namespace orvex
