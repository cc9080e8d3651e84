#include "replay_runner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/machine.h"
#include "platform/replay/replay_devices.h"
#include "shell/startup.h"

namespace orvex {

int ReplayMain(const std::vector<std::string>& argv) {
  const char* usage = "usage: orvex-replay [--log FILE] SCRIPT [ARG...]\n";
  std::size_t at = 1;
  std::string logPath;
  if (at < argv.size() && argv[at] == "--log") {
    if (at + 1 >= argv.size()) {
      std::cerr << "replay: --log needs a file\n" << usage;
      return 125;
    }
    logPath = argv[at + 1];
    at += 2;
  }
  if (at >= argv.size()) {
    std::cerr << usage;
    return 125;
  }
  const std::string& scriptPath = argv[at];
  std::vector<std::string> args(argv.begin() + static_cast<std::ptrdiff_t>(at) + 1, argv.end());

  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    std::cerr << "replay: cannot read the script " << scriptPath << "\n";
    return 125;
  }
  std::stringstream text;
  text << in.rdbuf();
  Script script;
  std::string error;
  if (!ParseScript(text.str(), script, error)) {
    std::cerr << "replay: " << scriptPath << ": " << error << "\n";
    return 125;
  }
  std::FILE* log = nullptr;
  if (!logPath.empty() && (log = std::fopen(logPath.c_str(), "w")) == nullptr) {
    std::cerr << "replay: cannot write the log " << logPath << "\n";
    return 125;
  }

  ReplayDevices devices(script, log, stdout);
  Machine machine(devices);
  machine.mouse.installed = !script.noMouse;
  if (script.noVga) machine.screen.adapter = kEga;
  int status = 0;
  try {
    status = RunProgram(machine, std::move(args));
    devices.LogEvent("exit " + std::to_string(status));
  } catch (const ReplayEnded&) {
    std::cerr << "replay: script ended at " << script.endTime << " ms with the program still running\n";
    status = 124;
  } catch (const ReplayShotFailed& failed) {
    std::cerr << "replay: " << scriptPath << ": " << failed.message << "\n";
    status = 125;
  }
  if (log != nullptr && std::fclose(log) != 0) {
    std::cerr << "replay: cannot write the log " << logPath << "\n";
    if (status == 0) status = 125;
  }
  return status;
}

}  // namespace orvex
