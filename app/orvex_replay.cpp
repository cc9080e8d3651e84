/*
 * Makes its two process-wide set-up calls before ReplayMain, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "replay_runner.h"
#include "system/fd_io.h"
#include "system/temporary_files.h"

int main(int argc, char** argv) {
  orvex::FailWritesInsteadOfSignals();
  orvex::RemoveTemporariesOnEndSignals();
  return orvex::ReplayMain(std::vector<std::string>(argv, argv + argc));
}
