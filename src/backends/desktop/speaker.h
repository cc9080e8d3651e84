#pragma once
#include <cstdint>
#include <memory>

namespace orvex {

struct SquareWave;

// The PC speaker as a square wave on the sound card. The device is opened
// at the first tone; where there is none, tones are silent and nothing is
// printed.
class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void Start(uint16_t hz);
  void Stop();
  // An open device keeps its thread playing silence; closing it while the
  // program sleeps means waiting wakes nothing.
  void ReleaseIfSilent();
  void Close();
  // SDL's audio subsystem was started and needs SDL_Quit.
  bool started() const { return audioUp_; }

 private:
  bool Open();

  bool audioProbed_ = false, audioUp_ = false;
  uint32_t audioDevice_ = 0;
  std::unique_ptr<SquareWave> tone_;
};

}  // namespace orvex
