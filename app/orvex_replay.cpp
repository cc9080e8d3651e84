#include <string>
#include <vector>

#include "replay_runner.h"
#include "system/fd_io.h"

int main(int argc, char** argv) {
  orvex::FailWritesInsteadOfSignals();
  return orvex::ReplayMain(std::vector<std::string>(argv, argv + argc));
}
