#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_devices.h"
#include "platform/machine.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // A write past a file-size limit fails as a write, reported like a full
  // disk, instead of ending the program with unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  orvex::DesktopDevices devices;
  // The machine holds the whole screen; it lives on the heap, not the stack.
  auto machine = std::make_unique<orvex::Machine>(devices);
  std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  return orvex::RunProgram(*machine, std::move(args));
}
