#include "replay_runner.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "backends/replay/film.h"
#include "backends/replay/output_targets.h"
#include "backends/replay/replay_devices.h"
#include "backends/replay/replay_log.h"
#include "machine/machine.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "system/file_identity.h"
#include "system/version.h"

namespace orvex {
namespace {

constexpr const char* kProgram = "orvex-replay";
// Ends in a newline because a usage error and the help both go on with more text directly after
// it.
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
    "whole (none is then left, and an old file of its name is kept), or that would\n"
    "replace the script, another output or a file made or changed during the run.\n";

constexpr int kScriptEnded = 124;
constexpr int kFailed = 125;

// Messages go out through stdio, in one write each: the C++ streams would
// cost every run the set-up of their locale.
void WriteMessage(std::FILE* to, std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  std::fwrite(text.data(), 1, text.size(), to);
}

// A number as the streams would show it: 0.5, 2, 1e-300.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void WriteHelp() {
  WriteMessage(stdout, {kUsage, kHelp, "A script line holds at most ", std::to_string(kMaxScriptLine),
                        " bytes. The type-ahead buffer\nholds ", std::to_string(Keyboard::kCapacity),
                        " codes: a character takes one, an extended key (an arrow, a function\n"
                        "key) two; a key typed into a full buffer is lost, with a warning.\n",
                        kHelpEnd});
}

int UsageError(const std::string& message) {
  WriteMessage(stderr, {kProgram, ": ", message, "\n", kUsage, "Try 'orvex-replay --help' for more information.\n"});
  return kFailed;
}

// What ParseOptions found. An empty logPath or filmPath means that output was not asked for, which
// works because an empty value is refused; without a filmPath the film's scale and speed go
// unused.
struct Options {
  std::string logPath;
  std::string filmPath;
  Film::Options film;
  std::string scriptPath;
  std::vector<std::string> args;
};

enum OptionCode {
  kHelpOption = 'h',
  kLogOption = 256,
  kFilmOption,
  kFilmScaleOption,
  kFilmSpeedOption,
  kVersionOption
};

constexpr option kLongOptions[] = {{"log", required_argument, nullptr, kLogOption},
                                   {"film", required_argument, nullptr, kFilmOption},
                                   {"film-scale", required_argument, nullptr, kFilmScaleOption},
                                   {"film-speed", required_argument, nullptr, kFilmSpeedOption},
                                   {"help", no_argument, nullptr, kHelpOption},
                                   {"version", no_argument, nullptr, kVersionOption},
                                   {nullptr, 0, nullptr, 0}};

// Whether `name` (an option's word up to its '=') is an option as a whole:
// getopt_long would also take the start of a long name, and -h among other
// letters, which the runner does not.
bool IsWholeOption(std::string_view name) {
  if (name == "-h") return true;
  for (const option& o : kLongOptions)
    if (o.name != nullptr && name.starts_with("--") && name.substr(2) == o.name) return true;
  return false;
}

// --film-scale, a whole number 1 to 8, or --film-speed, a number above 0
// up to 1000.
int ParseFilmNumber(const std::string& name, const std::string& value, Film::Options& film) {
  char* end = nullptr;
  double number = std::strtod(value.c_str(), &end);
  bool whole = name == "--film-scale";
  if (*end != '\0' || !(number > 0) || number > (whole ? 8 : 1000) || (whole && number != static_cast<int>(number)))
    return UsageError("option '" + name + "' takes " +
                      (whole ? "a whole number 1 to 8" : "a number above 0 up to 1000") + ", not '" +
                      value.substr(0, 40) + "'");
  if (whole)
    film.scale = static_cast<int>(number);
  else
    film.speed = number;
  return 0;
}

// 0 to go on, -1 to leave with success, else the status to leave with.
// Options come before SCRIPT; everything after it goes to the program.
int ParseOptions(const std::vector<std::string>& args, Options& options) {
  std::vector<std::string> copy = args.empty() ? std::vector<std::string>{kProgram} : args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copy.size());
  optind = 0;  // a fresh scan, also when called twice in one process
  opterr = 0;
  for (;;) {
    // The word the scan stands at (optind 0 starts it at 1): no option
    // shares its word with another.
    const int at = std::max(optind, 1);
    const std::string word = at < argc ? copy[static_cast<std::size_t>(at)] : "";
    // "+": the first word that is no option is SCRIPT.
    const int c = getopt_long(argc, argv.data(), "+:h", kLongOptions, nullptr);
    if (c == -1) break;
    const std::string name = word.substr(0, word.find('='));
    // An unknown option is shown as it was given, its value too.
    if (!IsWholeOption(name) || c == '?')
      return UsageError("unknown option '" + word.substr(0, 40) + (word.size() > 40 ? "...'" : "'"));
    if (c == ':' || (optarg != nullptr && *optarg == '\0')) return UsageError("option '" + name + "' needs a value");
    switch (c) {
      case kHelpOption: WriteHelp(); return -1;
      case kVersionOption: WriteMessage(stdout, {kProgram, " ", ORVEX_VERSION, "\n"}); return -1;
      case kLogOption: options.logPath = optarg; break;
      case kFilmOption: options.filmPath = optarg; break;
      default:
        if (int leave = ParseFilmNumber(name, optarg, options.film); leave != 0) return leave;
    }
  }
  if (optind >= argc) return UsageError("no script");
  options.scriptPath = argv[static_cast<std::size_t>(optind)];
  options.args.assign(argv.begin() + optind + 1, argv.end() - 1);
  return 0;
}

// The script, and how the messages name it.
struct ScriptSource {
  std::string path;
  bool fromInput;      // "-": standard input
  std::string name;    // the path, or "standard input"
  std::string prefix;  // of a message on one of its lines
};

ScriptSource SourceOf(const std::string& path) {
  const bool fromInput = path == "-";
  const std::string name = fromInput ? "standard input" : path;
  return {path, fromInput, name, std::string(kProgram) + ": " + name + ": "};
}

// Opens the script; false, having said why, when it is none.
bool OpenScript(const ScriptSource& source, ScriptReader& reader) {
  std::string error;
  if (!(source.fromInput ? reader.OpenStandardInput(error) : reader.Open(source.path, error))) {
    WriteMessage(stderr, {kProgram, ": cannot read the script ", source.name, ": ", error, "\n"});
    return false;
  }
  return true;
}

// Notes the files no output may replace, the script and the run's standard
// output and error, and then the log and the film; false, having said why,
// when the log or the film is one of the files noted before it.
bool NoteRunFiles(const ScriptSource& source, const Options& options, OutputTargets& targets) {
  targets.AddUsedFile(source.fromInput ? OpenFileIdentity(STDIN_FILENO) : FileIdentity(source.path), "the script");
  targets.AddUsedFile(OpenFileIdentity(STDOUT_FILENO), "the standard output");
  targets.AddUsedFile(OpenFileIdentity(STDERR_FILENO), "the standard error");
  std::string why;
  if ((options.logPath.empty() || targets.AddOutput("log", options.logPath, why)) &&
      (options.filmPath.empty() || targets.AddOutput("film", options.filmPath, why)))
    return true;
  WriteMessage(stderr, {kProgram, ": ", why, "\n"});
  return false;
}

// Checks every line of the script, and that no shot's file is another of
// the run's; false, having said why, at the first bad line.
bool CheckScript(const ScriptSource& source, ScriptReader& reader, OutputTargets& targets, Script& script) {
  std::string error;
  auto checkShotFile = [&targets](const std::string& file, uint64_t line, std::string& why) {
    return targets.AddShot(file, line, why);
  };
  if (!reader.Check(script, error, checkShotFile)) {
    WriteMessage(stderr, {source.prefix, error, "\n"});
    return false;
  }
  return true;
}

// The log and the film, each only when asked for: the film's pictures are
// most of a short run's memory.
struct Outputs {
  std::unique_ptr<ReplayLog> log;
  std::unique_ptr<Film> film;
};

// False, having said why, when an output cannot be written.
bool OpenOutputs(const Options& options, const Script& script, Outputs& outputs) {
  if (!options.filmPath.empty() && !Film::Fits(script.endTime, options.film)) {
    WriteMessage(stderr, {kProgram, ": the film would last more than 34 years: ", std::to_string(script.endTime),
                          " ms of script at --film-speed ", NumberText(options.film.speed), "\n"});
    return false;
  }
  std::string error;
  if (!options.logPath.empty()) {
    outputs.log = std::make_unique<ReplayLog>();
    if (!outputs.log->Open(options.logPath, error)) {
      WriteMessage(stderr, {kProgram, ": ", error, "\n"});
      return false;
    }
  }
  if (!options.filmPath.empty()) {
    outputs.film = std::make_unique<Film>();
    if (!outputs.film->Open(options.filmPath, options.film, error)) {
      WriteMessage(stderr, {kProgram, ": ", error, "\n"});
      return false;
    }
  }
  return true;
}

// The program's own status, or the runner's when the script ran out or
// could not be followed.
int RunOnScript(Machine& machine, ReplayDevices& devices, const Script& script, const ScriptSource& source,
                std::vector<std::string> args) {
  try {
    int status = RunProgram(machine, std::move(args));
    devices.LogEvent("exit " + std::to_string(status));
    return status;
  } catch (const ReplayEnded&) {
    WriteMessage(stderr, {kProgram, ": script ended at ", std::to_string(script.endTime),
                          " ms with the program still running\n"});
    return kScriptEnded;
  } catch (const ReplayShotFailed& failed) {
    WriteMessage(stderr, {source.prefix, failed.message, "\n"});
  } catch (const ScriptReadFailed& failed) {
    WriteMessage(stderr, {source.prefix, failed.message, "\n"});
  }
  return kFailed;
}

// Writes the outputs whole: one that cannot be is a failure of the run,
// whatever the program's own status.
int CloseOutputs(Outputs& outputs, const Machine& machine, uint64_t end, int status) {
  std::string error;
  if (outputs.film != nullptr) {
    outputs.film->Observe(machine, end);
    if (!outputs.film->Close(end, error)) {
      WriteMessage(stderr, {kProgram, ": ", error, "\n"});
      status = kFailed;
    }
  }
  if (outputs.log != nullptr && !outputs.log->Close(error)) {
    WriteMessage(stderr, {kProgram, ": ", error, "\n"});
    status = kFailed;
  }
  return status;
}

}  // namespace

int ReplayMain(const std::vector<std::string>& argv) {
  Options options;
  if (int leave = ParseOptions(argv, options); leave != 0) return leave < 0 ? 0 : leave;
  const ScriptSource source = SourceOf(options.scriptPath);
  ScriptReader reader;
  OutputTargets targets;
  Script script;
  Outputs outputs;
  if (!OpenScript(source, reader) || !NoteRunFiles(source, options, targets) ||
      !CheckScript(source, reader, targets, script) || !OpenOutputs(options, script, outputs))
    return kFailed;

  ReplayDevices devices(script, outputs.log != nullptr ? outputs.log->stream() : nullptr, stdout, stderr);
  devices.SetFilm(outputs.film.get());
  devices.SetOutputTargets(&targets);
  devices.WarnTo(stderr, source.prefix);
  Machine machine(devices);
  devices.SetUpMachine(machine);
  int status = RunOnScript(machine, devices, script, source, std::move(options.args));
  // A script that ran out ends the film where the script ends.
  uint64_t end = status == kScriptEnded ? std::min(devices.now(), script.endTime) : devices.now();
  return CloseOutputs(outputs, machine, end, status);
}

}  // namespace orvex
