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
  // Where feeding the page's queue to the machine stops.
  enum class FeedLimit {
    kNone,
    // After the first motion or change of the buttons: the rest waits for
    // the next feed, so that every position is read and a press and its
    // release never meet in one poll.
    kChange,
    // The same, and before a motion: one fed by a call that reads neither
    // the mouse nor the keys (a hide, a delay) would be a position no read
    // sees.
    kChangeOrMotion,
  };
  // Feeds the input the page has queued to the machine's mouse driver and
  // keyboard; true when some of it changed them.
  bool FeedQueuedInput(Machine& m, FeedLimit limit);
  // The page may have queued input: the devices have handed control to the
  // browser, whose handlers run only then.
  void InputMayHaveCome() { inputMayBeQueued_ = true; }

  // Shows the picture or the console, as the program's mode is; true when
  // the mode changed.
  bool FollowScreenMode(Machine& m);
  bool graphicsMode() const { return graphicsShown_; }
  // Tells the page what the program says is unsaved (Machine::unsavedCopy)
  // and the file that work belongs to (openFileName), where they changed:
  // the page asks before it is left while work is unsaved, and marks the
  // file in its list. Called before each hand-over to the browser, the only
  // time the page can look.
  void TellPageWhatIsUnsaved(Machine& m);
  // Tells the page where the program's pointer is and the screen pixels it
  // is kept to, where they changed: a finger chooses rather than drags
  // where the program keeps the pointer to a choice (page/touch.js). Called
  // where TellPageWhatIsUnsaved is.
  void TellPageWhereThePointerIs(Machine& m);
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
  bool inputMayBeQueued_ = true;
  bool graphicsShown_ = false;
  bool keysWanted_ = false;
  ScreenImage image_{};
  bool unsavedShown_ = false;
  // The pointer's pixel and its bounds, as the page was last told them.
  struct PointerTold {
    int x, y, left, top, right, bottom;
    bool operator==(const PointerTold&) const = default;
  };
  PointerTold pointerShown_{-1, -1, -1, -1, -1, -1};
  std::string openFileShown_;
  DevicesWitness nobody_;
  DevicesWitness* witness_ = &nobody_;
};

}  // namespace orvex
