#include "backends/desktop/speaker.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "backends/desktop/probe.h"

namespace orvex {

// The tone of the speaker, read by SDL's audio thread.
struct SquareWave {
  std::atomic<uint32_t> hz{0};
  double phase = 0;  // of the current period, 0 to 1
  int rate = 48'000;
};

namespace {

// Whether SDL's audio would find anything. Without a sound server or card
// SDL falls through to ALSA, which prints its failures on stderr; a beep
// that cannot sound should be silent in every sense.
bool AudioLikely() {
  if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) return true;  // the user knows
  if (SDL_getenv("PULSE_SERVER") != nullptr) return true;
  if (AnyEntryStartingWith("/dev/snd", "pcm")) return true;
  if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
    std::error_code ec;
    std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse" / "native", ec)) return true;
    if (std::filesystem::exists(dir / "pipewire-0", ec)) return true;
  }
  return false;
}

void SDLCALL FillSquareWave(void* userdata, Uint8* stream, int len) {
  auto* wave = static_cast<SquareWave*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  int samples = len / static_cast<int>(sizeof(int16_t));
  uint32_t hz = wave->hz.load(std::memory_order_relaxed);
  // Above the audible range the speaker only clicked; here it would alias.
  if (hz == 0 || hz > static_cast<uint32_t>(wave->rate / 2)) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    wave->phase = 0;
    return;
  }
  constexpr int16_t kLevel = 6000;  // well below full scale: a beep, not a blast
  double step = static_cast<double>(hz) / wave->rate;
  for (int i = 0; i < samples; ++i) {
    out[i] = wave->phase < 0.5 ? kLevel : static_cast<int16_t>(-kLevel);
    wave->phase += step;
    if (wave->phase >= 1) wave->phase -= static_cast<int>(wave->phase);
  }
}

}  // namespace

Speaker::Speaker() : tone_(std::make_unique<SquareWave>()) {}

Speaker::~Speaker() { Close(); }

bool Speaker::Open() {
  if (audioDevice_ != 0) return true;
  if (!audioProbed_) {
    audioProbed_ = true;
    audioUp_ = AudioLikely() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!audioUp_) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = tone_->rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = FillSquareWave;
  want.userdata = tone_.get();
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audioDevice_ == 0) {
    audioUp_ = false;  // no second try: a beep is not worth a failure a time
    return false;
  }
  tone_->rate = have.freq;
  return true;
}

void Speaker::ReleaseIfSilent() {
  if (audioDevice_ != 0 && tone_->hz.load() == 0) {
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
  }
}

void Speaker::Close() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
}

void Speaker::Start(uint16_t hz) {
  if (!Open()) return;
  tone_->hz.store(hz);
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void Speaker::Stop() { tone_->hz.store(0); }

}  // namespace orvex
