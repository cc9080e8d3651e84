/*
 * Passes the whole command line, program name included, to ReplayMain and exits with its status.
 */
#include <string>
#include <vector>

#include "replay_runner.h"

int main(int argc, char** argv) {
  return orvex::ReplayMain(std::vector<std::string>(argv, argv + argc));
}
