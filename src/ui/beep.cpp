/*
 * Both functions wait through Delay, so a muted beep takes as long as a sounding one.
 */
#include "ui/beep.h"

#include "canvas/program.h"

namespace orvex {

void Beep(Program& p, uint16_t frequency) {
  if (p.state.soundOn) p.dev().Sound(p.machine, frequency);
  p.dev().Delay(p.machine, 200);
  p.dev().NoSound(p.machine);
}

void Pause(Program& p, uint32_t ms) { p.dev().Delay(p.machine, ms); }

}  // namespace orvex
