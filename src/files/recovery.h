#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

struct Program;

// A changed sprite that is about to be lost is kept in two steps: the
// sprite file's bytes of it (empty when there is no sprite or it has no
// changes), then keeping such bytes, which touches no program state, as a
// sprite file named RECOVERn.TPS (n from 1 to 99, the first name that is
// free) in the current folder, or in the home folder where the current one
// gives no new file. An existing file is never replaced, and LOAD reads the
// result under the base name RECOVERn. KeepSpriteBytes returns a line for
// the user saying where it went, or where it was tried and why it could not
// be kept.
std::vector<uint8_t> UnsavedSpriteBytes(Program& p);
std::string KeepSpriteBytes(const std::vector<uint8_t>& bytes);

}  // namespace orvex
