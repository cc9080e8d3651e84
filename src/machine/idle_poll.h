#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "machine/registers.h"

namespace orvex {

struct Machine;

// What a live front end shows: the picture's generation and the pointer,
// its shape included. Two equal ones look the same.
struct ShownPicture {
  uint64_t generation = 0;
  bool pointer = false;
  int column = 0, row = 0, hotX = 0, hotY = 0;
  std::array<uint16_t, 16> screenMask{}, cursorMask{};
  bool operator==(const ShownPicture&) const = default;

  static ShownPicture Of(const Machine& m);
};

// Tells a poll that repeats the last one: a mouse read or a KeyPressed that
// would answer what the same poll answered before, with nothing drawn and
// nothing else noticed in between. A live front end may sleep until the
// next input instead; the program sees the same answers, only fewer.
class IdlePoll {
 public:
  // Anything a poll could notice: input, a device call, a mode change.
  void Changed() { ++changes_; }

  // Before a mouse read: true when `answer`, the read as it would be
  // answered now, repeats the last read.
  bool ReadRepeats(const Machine& m, const Registers& answer) const { return lastRead_ == At(m, answer); }
  // The read as it was answered.
  void Read(const Machine& m, const Registers& answer) { lastRead_ = At(m, answer); }

  // Before a KeyPressed: true when it would find nothing, as the last did.
  bool KeyPollRepeats(const Machine& m) const;
  // After it, with what it found.
  void KeyPolled(const Machine& m, bool waiting);

 private:
  struct Poll {
    uint16_t bx = 0, cx = 0, dx = 0;
    uint64_t changes = 0, generation = 0;
    bool operator==(const Poll&) const = default;
  };
  Poll At(const Machine& m, const Registers& answer) const;

  uint64_t changes_ = 0;
  std::optional<Poll> lastRead_;
  std::optional<Poll> lastKeyPoll_;  // the last that found nothing
};

}  // namespace orvex
