#include "replay_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "backends/replay/film.h"
#include "backends/replay/replay_devices.h"
#include "machine/machine.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "system/file_replacer.h"
#include "system/version.h"

namespace orvex {
namespace {

constexpr const char* kProgram = "orvex-replay";
// A still picture goes into the film as frames of at most 655.35 s each,
// so a slow film of a long script would fill the disk: no film may last
// longer than the longest script (2^40 ms, some 34 years) at full speed.
constexpr double kLongestFilmMs = 1099511627776.0;
constexpr const char* kUsage = "Usage: orvex-replay [OPTION]... SCRIPT [ARG]...\n";

constexpr const char* kHelp =
    "Runs the ORVEX sprite editor as 'orvex ARG...' would, but without a window or\n"
    "sound, on a virtual clock, with its mouse and keyboard input taken from SCRIPT,\n"
    "a regular file of UTF-8 text, or standard input for '-'. Sprite files are read\n"
    "and written in the current directory.\n"
    "\n"
    "      --log=FILE   write a line to FILE for every beep (T beep HZ) and one when\n"
    "                   the program ends (T exit CODE), T the virtual time in ms\n"
    "      --film=FILE  write the run to FILE as an animated GIF, pointer included\n"
    "      --film-scale=N   each screen pixel as N x N in the film, 1 to 8\n"
    "      --film-speed=X   the film plays X times as fast as the run\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Script lines, one a line; blank lines and lines starting with # are skipped:\n"
    "  nomouse, novga, clock HH:MM:SS.mmm   first lines only: no mouse driver,\n"
    "                   a display that is not VGA, the time of day at the start\n"
    "  wait MS          the script's time moves on by MS milliseconds\n"
    "  move X Y         the pointer goes to (X, Y), 1..320 and 1..200\n"
    "  press B, release B   mouse button left, right or middle goes down or up\n"
    "  click X Y        move X Y, press left, wait 50, release left\n"
    "  type TEXT        a keystroke for each character (code page 437)\n"
    "  key NAME         one keystroke: enter, esc, backspace, tab, ctrl-a..ctrl-z,\n"
    "                   up, down, left, right, home, end, pgup, pgdn, ins, del,\n"
    "                   f1..f10, ctrl-break; key code N, key scan N: any code,\n"
    "                   any extended key by its scan code, 0..255\n"
    "  close            the window's close box (EXIT, in the editor)\n"
    "  signal S         end signal S (int, term or hup) as the desktop takes it:\n"
    "                   while the window is open the first int or term is a\n"
    "                   close, a hup or any later signal ends the program at\n"
    "                   once, a changed sprite kept in RECOVERn.TPS; without a\n"
    "                   window it ends the program; status 128 + the signal\n"
    "  display gone     the display is lost: while the window is open the program\n"
    "                   ends as at a hup, saying so; without one nothing happens\n"
    "  shot FILE        the screen as an indexed PNG, without the pointer\n"
    "  view FILE        the same with the pointer\n"
    "Every read of the mouse and every test of the keyboard costs 1 ms, a pause\n"
    "and a beep their length.\n";

constexpr const char* kHelpEnd =
    "\n"
    "Exit status: the program's own; 124 the script ended with the program still\n"
    "running; 125 a usage error, a script that is not a readable regular file, a\n"
    "bad or too long script line, or a shot, log or film that cannot be written\n"
    "whole (none is then left, and an old file of its name is kept).\n";

constexpr int kFailed = 125;

// Messages go out through stdio, in one write each: the C++ streams would
// cost every run the set-up of their locale.
void Say(std::FILE* to, std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  std::fwrite(text.data(), 1, text.size(), to);
}

// A number as the streams would show it: 0.5, 2, 1e-300.
std::string Shortest(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The log's stream writes into the file that replaces the old log once
// it is complete.
ssize_t WriteLog(void* file, const char* bytes, std::size_t size) {
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes), size);
  return static_cast<FileReplacer*>(file)->Write(data) ? static_cast<ssize_t>(size) : -1;
}
constexpr cookie_io_functions_t kLogOutput{nullptr, WriteLog, nullptr, nullptr};

struct Options {
  std::string logPath;
  std::string filmPath;
  Film::Options film;
  std::string scriptPath;
  std::vector<std::string> args;
};

// 0 to go on, -1 to leave with success, else the status to leave with.
// Options come before SCRIPT; everything after it goes to the program.
int ParseOptions(const std::vector<std::string>& argv, Options& options) {
  auto usageError = [](const std::string& message) {
    Say(stderr, {kProgram, ": ", message, "\n", kUsage, "Try 'orvex-replay --help' for more information.\n"});
    return kFailed;
  };
  std::size_t at = 1;
  for (; at < argv.size(); ++at) {
    const std::string& a = argv[at];
    if (a == "--") {
      ++at;
      break;
    }
    if (a == "-h" || a == "--help") {
      Say(stdout, {kUsage, kHelp, "A script line holds at most ", std::to_string(kMaxScriptLine),
                   " bytes. The type-ahead buffer\nholds ", std::to_string(Keyboard::kCapacity),
                   " codes: a character takes one, an extended key (an arrow, a function\n"
                   "key) two; a key typed into a full buffer is lost, with a warning.\n",
                   kHelpEnd});
      return -1;
    }
    if (a == "--version") {
      Say(stdout, {kProgram, " ", ORVEX_VERSION, "\n"});
      return -1;
    }
    // An option takes its value as --NAME=VALUE or as the next word.
    std::string name = a, value;
    bool hasValue = false;
    if (std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    if (name == "--log" || name == "--film" || name == "--film-scale" || name == "--film-speed") {
      if (!hasValue) {
        if (at + 1 >= argv.size()) return usageError("option '" + name + "' needs a value");
        value = argv[++at];
      }
      if (value.empty()) return usageError("option '" + name + "' needs a value");
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option '" + a.substr(0, 40) + (a.size() > 40 ? "...'" : "'"));
    } else {
      break;
    }
    if (name == "--log") {
      options.logPath = value;
    } else if (name == "--film") {
      options.filmPath = value;
    } else {
      char* end = nullptr;
      double number = std::strtod(value.c_str(), &end);
      bool whole = name == "--film-scale";
      if (*end != '\0' || !(number > 0) || number > (whole ? 8 : 1000) || (whole && number != static_cast<int>(number)))
        return usageError("option '" + name + "' takes " +
                          (whole ? "a whole number 1 to 8" : "a number above 0 up to 1000") + ", not '" +
                          value.substr(0, 40) + "'");
      if (whole)
        options.film.scale = static_cast<int>(number);
      else
        options.film.speed = number;
    }
  }
  if (at >= argv.size()) return usageError("no script");
  options.scriptPath = argv[at];
  options.args.assign(argv.begin() + static_cast<std::ptrdiff_t>(at) + 1, argv.end());
  return 0;
}

}  // namespace

int ReplayMain(const std::vector<std::string>& argv) {
  Options options;
  if (int leave = ParseOptions(argv, options); leave != 0) return leave < 0 ? 0 : leave;
  const std::string& scriptPath = options.scriptPath;
  const bool fromInput = scriptPath == "-";
  const std::string scriptName = fromInput ? "standard input" : scriptPath;
  const std::string prefix = std::string(kProgram) + ": " + scriptName + ": ";

  ScriptReader reader;
  Script script;
  std::string error;
  if (!(fromInput ? reader.OpenStandardInput(error) : reader.Open(scriptPath, error))) {
    Say(stderr, {kProgram, ": cannot read the script ", scriptName, ": ", error, "\n"});
    return kFailed;
  }
  if (!reader.Check(script, error)) {
    Say(stderr, {prefix, error, "\n"});
    return kFailed;
  }
  if (!options.filmPath.empty() && static_cast<double>(script.endTime) / options.film.speed > kLongestFilmMs) {
    Say(stderr, {kProgram, ": the film would last more than 34 years: ", std::to_string(script.endTime),
                 " ms of script at --film-speed ", Shortest(options.film.speed), "\n"});
    return kFailed;
  }
  FileReplacer logFile;
  std::FILE* log = nullptr;
  if (!options.logPath.empty()) {
    if (!logFile.Create(options.logPath) || (log = fopencookie(&logFile, "w", kLogOutput)) == nullptr) {
      Say(stderr, {kProgram, ": cannot write the log ", options.logPath, ": ",
                   logFile.error().empty() ? std::strerror(errno) : logFile.error(), "\n"});
      return kFailed;
    }
  }

  // Made only when asked for: its pictures are most of a short run's memory.
  std::unique_ptr<Film> film;
  if (!options.filmPath.empty()) film = std::make_unique<Film>();
  if (film != nullptr && !film->Open(options.filmPath, options.film, error)) {
    Say(stderr, {kProgram, ": ", error, "\n"});
    if (log != nullptr) std::fclose(log);
    return kFailed;
  }
  ReplayDevices devices(script, log, stdout, stderr);
  devices.SetFilm(film.get());
  devices.WarnTo(stderr, prefix);
  Machine machine(devices);
  machine.mouse.installed = !script.noMouse;
  if (script.noVga) machine.screen.adapter = kEga;
  int status = 0;
  try {
    status = RunProgram(machine, std::move(options.args));
    devices.LogEvent("exit " + std::to_string(status));
  } catch (const ReplayEnded&) {
    Say(stderr,
        {kProgram, ": script ended at ", std::to_string(script.endTime), " ms with the program still running\n"});
    status = 124;
  } catch (const ReplayShotFailed& failed) {
    Say(stderr, {prefix, failed.message, "\n"});
    status = kFailed;
  } catch (const ScriptReadFailed& failed) {
    Say(stderr, {prefix, failed.message, "\n"});
    status = kFailed;
  }
  // An output that could not be written whole is a failure of the run,
  // whatever the program's own status.
  if (!options.filmPath.empty()) {
    // A script that ran out ends the film where the script ends.
    uint64_t end = status == 124 ? std::min(devices.now(), script.endTime) : devices.now();
    film->Observe(machine, end);
    if (!film->Close(end, error)) {
      Say(stderr, {kProgram, ": ", error, "\n"});
      status = kFailed;
    }
  }
  if (log != nullptr && !(std::fclose(log) == 0 && logFile.Commit())) {
    Say(stderr, {kProgram, ": cannot write the log ", options.logPath, ": ",
                 logFile.error().empty() ? std::strerror(EIO) : logFile.error(), "\n"});
    status = kFailed;
  }
  return status;
}

}  // namespace orvex
