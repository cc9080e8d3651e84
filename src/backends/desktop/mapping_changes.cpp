#include "backends/desktop/mapping_changes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlibint.h>

namespace orvex {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Touched only by the thread that reads the display, inside Xlib's lock.
struct HookState {
  Display* display = nullptr;
  int xkbEvent = -1;
  WireToEvent core = nullptr, xkb = nullptr;  // Xlib's own converters
  int allowed = 1;
  bool held = false;
  XEvent last{};
};

HookState& TheHook() {
  static HookState hook;
  return hook;
}

// Xlib's conversion of an event off the wire, but a mapping change beyond
// the one a batch allows is held back, the last in place of the one before.
Bool ConvertHoldingBackMappings(Display* d, XEvent* to, xEvent* wire, WireToEvent convert) {
  if (convert == nullptr || !convert(d, to, wire)) return False;
  if (to->type != MappingNotify) return True;
  HookState& h = TheHook();
  if (h.allowed > 0) {
    --h.allowed;
    return True;
  }
  h.held = true;
  h.last = *to;
  return False;
}

Bool FromCore(Display* d, XEvent* to, xEvent* wire) { return ConvertHoldingBackMappings(d, to, wire, TheHook().core); }
Bool FromXkb(Display* d, XEvent* to, xEvent* wire) { return ConvertHoldingBackMappings(d, to, wire, TheHook().xkb); }

}  // namespace

void MappingChanges::Attach(SDL_Window* window) {
  HookState& h = TheHook();
  if (attached_ || h.display != nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  h = HookState{};
  h.display = info.info.x11.display;
  h.core = XESetWireToEvent(h.display, MappingNotify, FromCore);
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  // With XKB, Xlib makes the mapping changes out of XKB's own events.
  if (XkbQueryExtension(h.display, &opcode, &h.xkbEvent, &error, &major, &minor))
    h.xkb = XESetWireToEvent(h.display, h.xkbEvent, FromXkb);
  attached_ = true;
}

void MappingChanges::Detach() {
  if (!attached_) return;
  HookState& h = TheHook();
  XESetWireToEvent(h.display, MappingNotify, h.core);
  if (h.xkb != nullptr) XESetWireToEvent(h.display, h.xkbEvent, h.xkb);
  h = HookState{};
  attached_ = false;
}

void MappingChanges::NextBatch() {
  if (!attached_) return;
  HookState& h = TheHook();
  h.allowed = 1;
  if (!h.held) return;
  h.held = false;
  h.allowed = 0;
  XPutBackEvent(h.display, &h.last);
}

}  // namespace orvex
