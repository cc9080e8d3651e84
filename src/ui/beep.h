#pragma once
#include <cstdint>

namespace orvex {

struct Program;

// A 200 ms tone, or 200 ms of silence when the sound is off.
void Beep(Program& p, uint16_t frequency);

// A plain delay; every fixed pause of the program.
void Pause(Program& p, uint32_t ms);

}  // namespace orvex
