#pragma once

struct SDL_Window;

namespace orvex {

// SDL rebuilds its whole keymap, asking the X server several times, for
// each change of the keyboard mapping, and a tool that types characters
// the layout lacks (xdotool) changes the mapping twice for each one: a
// flood of such typing held the program inside SDL's event handling for
// tens of seconds. This lets at most one change through in each batch of
// events the program takes; the last one held back goes with the next
// batch, so SDL's keymap still ends as the server's. Xlib keeps its own
// lookups of typed text right without them.
//
// Xlib's hook takes no data of its own: one window's display at a time.
class MappingChanges {
 public:
  MappingChanges() = default;
  ~MappingChanges() { Detach(); }
  MappingChanges(const MappingChanges&) = delete;
  MappingChanges& operator=(const MappingChanges&) = delete;

  // On an X display; nothing elsewhere.
  void Attach(SDL_Window* window);
  void Detach();
  // Before each batch of events is read.
  void NextBatch();

 private:
  bool attached_ = false;
};

}  // namespace orvex
