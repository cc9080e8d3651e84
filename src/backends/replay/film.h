#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/replay/run_output_file.h"
#include "machine/view.h"

struct GifFileType;

namespace orvex {

struct Machine;

// An animated GIF of a run as a person sees it, pointer included. The film
// shows the screen as it is at every tick of 20 ms of film time (the finest
// delay that every GIF viewer honours); a picture that lasts less than a
// tick between two ticks is never seen. Frames that show the same picture
// merge, each frame stores only the rectangle that changed, and the delays
// are whole hundredths counted from the start, so the film's length is the
// run's virtual length (divided by the speed-up) to the hundredth. A still
// picture costs one frame however long it lasts, or one for each 655.35 s,
// the longest delay a frame can hold. The file is written whole or not at
// all, and not over a file made or changed since it started (see
// RunOutputFile).
class Film {
 public:
  struct Options {
    int scale = 1;     // each screen pixel as scale x scale
    double speed = 1;  // film time = virtual time / speed
  };

  ~Film();
  // Whether a run of `ms` virtual ms makes a film no longer than the
  // longest script (2^40 ms, some 34 years) at full speed: a still picture
  // costs a frame each 655.35 s of film, so a slower film of a long script
  // would fill the disk.
  static bool Fits(uint64_t ms, Options options);
  // Starts the film of `file`; false with `error` set when it cannot.
  bool Open(const std::string& file, Options options, std::string& error);
  // The picture may have changed at virtual time `ms`.
  void Observe(const Machine& m, uint64_t ms);
  // Ends the film at virtual time `ms` and puts the file in place; false
  // with `error` set, and no file written, when it could not be written
  // completely.
  bool Close(uint64_t ms, std::string& error);

 private:
  struct Key {
    uint64_t generation = 0;
    int column = 0, row = 0, hotX = 0, hotY = 0;
    bool visible = false;
    std::array<uint16_t, 16> screenMask{}, cursorMask{};
    bool operator==(const Key&) const = default;
  };
  uint64_t TickOf(uint64_t ms) const;
  // The film shows `image` from `tick` on.
  void ShowFromTick(const ScreenImage& image, uint64_t tick);
  void WritePending(uint64_t endHundredths);
  // The film cannot be written: the first reason is kept, the file's own
  // when it refused the bytes, else giflib's.
  void MarkFailed(int gifError);
  // giflib's output: the bytes gather in out_ and go to the file in large
  // writes.
  static int CollectOutput(GifFileType* gif, const uint8_t* bytes, int size);
  bool Flush();

  RunOutputFile file_;
  std::string path_;
  std::vector<uint8_t> out_;  // bytes on their way to the file
  GifFileType* gif_ = nullptr;
  Options options_;
  bool failed_ = false;
  std::string error_;

  bool started_ = false;
  Key key_;
  ScreenImage current_{};  // the picture since currentMs_
  uint64_t currentMs_ = 0;
  ScreenImage written_{};  // what the viewer shows once every frame so far is drawn
  ScreenImage pending_{};  // the frame not yet written: its delay is not known yet
  uint64_t pendingTick_ = 0;
  bool havePending_ = false;
  uint64_t hundredthsWritten_ = 0;
  uint64_t framesWritten_ = 0;
  std::vector<uint8_t> row_;
};

}  // namespace orvex
