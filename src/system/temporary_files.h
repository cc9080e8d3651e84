#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orvex {

// A file being written goes to a new file beside its target, named
// .orvex~HOST-PID-N: HOST 16 hexadecimal digits that stand for this
// machine's host name, PID the writing process, N its attempt. The name is
// some 40 bytes whatever the target's, so every name the file system takes
// can be written this way.
std::string TemporaryName(uint64_t host, pid_t pid, int attempt);

// This machine's HOST in those names.
uint64_t ThisHost();

// Removes from `dir` the regular files of that form that a process of this
// machine left when it died in the middle of a write. Those of running
// processes stay, and so do those of other machines: a folder may be
// shared, and whether a process runs can only be asked here.
void RemoveStaleTemporaries(const std::string& dir);

// The temporaries this process is writing, so that an end signal can
// remove them: HoldTemporary gives a slot (or -1 when all are taken) that
// ReleaseTemporary gives back once the file is gone or in place.
int HoldTemporary(const std::string& path);
void ReleaseTemporary(int slot);

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored) first remove
// the held temporaries, then end the process as they would have.
void RemoveTemporariesOnEndSignals();

}  // namespace orvex
