#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/desktop/desktop_devices.h"
#include "machine/machine.h"
#include "script/recorder.h"
#include "script/script_writer.h"
#include "shell/startup.h"
#include "system/fd_io.h"
#include "system/output_file.h"
#include "system/version.h"

namespace {

constexpr const char* kHelp =
    "Usage: orvex [--record FILE] [-s]\n"
    "The ORVEX sprite editor, in a window.\n"
    "\n"
    "  -s, -S           as the first argument, written exactly so: no beeps\n"
    "  --record FILE    as the first arguments: write the session to FILE as a\n"
    "                   script for orvex-replay; the arguments after FILE are the\n"
    "                   program's\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Every other argument is ignored.\n"
    "\n"
    "The manual: man 6 orvex; the user manual ORVEN.DOC, installed in\n"
    "share/doc/orvex/.\n";

}  // namespace

int main(int argc, char** argv) {
  orvex::FailWritesInsteadOfSignals();
  std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  if (!args.empty() && (args.front() == "--help" || args.front() == "--version")) {
    std::fputs(args.front() == "--help" ? kHelp : "orvex " ORVEX_VERSION "\n", stdout);
    return 0;
  }
  // orvex --record FILE [ARG...]: the session is written as a replay script.
  std::optional<orvex::ScriptWriter> writer;
  if (!args.empty() && args.front() == "--record") {
    if (args.size() < 2 || args[1].empty()) {
      std::fprintf(stderr, "orvex: --record needs a file\nusage: orvex [--record FILE] [-s]\n");
      return 2;
    }
    // A regular file only, as shots and logs: nothing waits on a FIFO.
    std::string error;
    int fd = orvex::OpenOutputFile(args[1], error);
    if (fd < 0) {
      std::fprintf(stderr, "orvex: cannot write the recording %s: %s\n", args[1].c_str(), error.c_str());
      return 1;
    }
    std::string name = args[1];
    args.erase(args.begin(), args.begin() + 2);
    writer.emplace(fd, name, args, stderr);
  }
  int status = 0;
  {
    // The recorder outlives the devices that tell it of outside ends.
    std::optional<orvex::Recorder> recorder;
    orvex::DesktopDevices desktop;
    if (writer) desktop.Witness(&recorder.emplace(desktop, *writer));
    orvex::Devices& devices = recorder ? static_cast<orvex::Devices&>(*recorder) : desktop;
    // The machine holds the whole screen; it lives on the heap, not the stack.
    auto machine = std::make_unique<orvex::Machine>(devices);
    status = orvex::RunProgram(*machine, std::move(args));
  }
  if (writer) status = writer->End(status);
  return status;
}
