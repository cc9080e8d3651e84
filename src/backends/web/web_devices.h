#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/devices.h"
#include "machine/devices_witness.h"
#include "machine/view.h"

namespace orvex {

// The devices of a web page: the canvas with the screen, the pointer and
// the keyboard, Web Audio for the speaker and a text panel for the console.
// The page's script (page/*.js) queues the input; the devices take it from
// the queue at their calls. How time passes is a clock's, and each clock is
// a class of its own: LiveWebDevices run on the page's clock,
// SteppedWebDevices on the test driver's virtual one. This is what both
// share: the page on the other side.
class WebDevices : public Devices {
 public:
  WebDevices();

  bool CloseRequested(Machine&) override { return false; }

  // Who is told of each wait that hands control to the browser (a recorder
  // around these devices); none by default.
  void Witness(DevicesWitness* witness) { witness_ = witness != nullptr ? witness : &nobody_; }

 protected:
  // How much of the page's queue one look takes.
  enum class InputTake {
    kAll,
    // Up to the first motion or change of the buttons, and with it: the
    // rest waits for the next look, so that every position is read and a
    // press and its release never meet in one poll.
    kUpToChange,
    // The same, but a motion waits for the next look: one taken by a call
    // that reads neither the mouse nor the keys (a hide, a delay) would be
    // a position no read sees.
    kUpToChangeBeforeMotion,
  };
  // Takes input from the page's queue into the machine; true when some of
  // it changed the mouse or the keys.
  bool TakeInput(Machine& m, InputTake take);
  // The page may have queued input: the devices have handed control to the
  // browser, whose handlers run only then.
  void InputMayHaveCome() { queued_ = true; }

  // Tells the page of the program's mode where it changed; true when it
  // did.
  bool FollowProgram(Machine& m);
  // Tells the page what the program says is unsaved (Machine::unsavedCopy)
  // and the file that work belongs to (openFileName), where they changed:
  // the page asks before it is left while work is unsaved, and marks the
  // file in its list. Called before each hand-over to the browser, the only
  // time the page can look.
  void TellPageOfWork(Machine& m);
  bool graphics() const { return graphics_; }
  // The picture as it stands, drawn at the display's next frame or, when
  // `immediate`, at once.
  void ShowPicture(Machine& m, bool immediate);
  // The keyboard is read only at the name prompt, and the mouse is not
  // called there: the page takes the keys from the first key read up to
  // the next mouse call, and leaves them to the browser otherwise.
  void WantKeys(bool on);

  static void PlayTone(uint16_t hz);
  static void WriteConsole(std::string_view text);
  static void ClearConsole();

  DevicesWitness& witness() { return *witness_; }

 private:
  bool queued_ = true;
  bool graphics_ = false;
  bool keysWanted_ = false;
  ScreenImage image_{};
  bool unsavedShown_ = false;
  std::string openFileShown_;
  DevicesWitness nobody_;
  DevicesWitness* witness_ = &nobody_;
};

}  // namespace orvex
