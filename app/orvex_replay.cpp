#include <string>
#include <vector>

#include "platform/replay/runner.h"

int main(int argc, char** argv) {
  return orvex::ReplayMain(std::vector<std::string>(argv, argv + argc));
}
