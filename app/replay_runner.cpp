#include "replay_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/machine.h"
#include "platform/replay/film.h"
#include "platform/replay/replay_devices.h"
#include "shell/startup.h"

namespace orvex {

int ReplayMain(const std::vector<std::string>& argv) {
  const char* usage =
      "usage: orvex-replay [--log FILE] [--film FILE.gif [--film-scale N] [--film-speed X]] SCRIPT [ARG...]\n";
  std::size_t at = 1;
  std::string logPath, filmPath;
  Film::Options filmOptions;
  while (at < argv.size() && argv[at].size() > 2 && argv[at].compare(0, 2, "--") == 0) {
    const std::string& option = argv[at];
    if (option != "--log" && option != "--film" && option != "--film-scale" && option != "--film-speed") {
      std::cerr << "replay: unknown option " << option << "\n" << usage;
      return 125;
    }
    if (at + 1 >= argv.size()) {
      std::cerr << "replay: " << option << " needs a value\n" << usage;
      return 125;
    }
    const std::string& value = argv[at + 1];
    at += 2;
    if (option == "--log") {
      logPath = value;
    } else if (option == "--film") {
      filmPath = value;
    } else {
      char* end = nullptr;
      double number = std::strtod(value.c_str(), &end);
      bool whole = option == "--film-scale";
      if (value.empty() || *end != '\0' || !(number > 0) || number > (whole ? 8 : 1000) ||
          (whole && number != static_cast<int>(number))) {
        std::cerr << "replay: " << option << " takes " << (whole ? "a whole number 1 to 8" : "a number above 0 up to 1000")
                  << ", not " << value << "\n";
        return 125;
      }
      if (whole)
        filmOptions.scale = static_cast<int>(number);
      else
        filmOptions.speed = number;
    }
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

  Film film;
  if (!filmPath.empty() && !film.Open(filmPath, filmOptions, error)) {
    std::cerr << "replay: " << error << "\n";
    if (log != nullptr) std::fclose(log);
    return 125;
  }
  ReplayDevices devices(script, log, stdout);
  if (!filmPath.empty()) devices.SetFilm(&film);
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
  if (!filmPath.empty()) {
    // A script that ran out ends the film where the script ends.
    uint64_t end = status == 124 ? std::min(devices.now(), script.endTime) : devices.now();
    film.Observe(machine, end);
    if (!film.Close(end, error)) {
      std::cerr << "replay: " << error << " " << filmPath << "\n";
      if (status == 0) status = 125;
    }
  }
  if (log != nullptr && std::fclose(log) != 0) {
    std::cerr << "replay: cannot write the log " << logPath << "\n";
    if (status == 0) status = 125;
  }
  return status;
}

}  // namespace orvex
