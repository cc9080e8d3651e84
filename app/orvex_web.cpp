#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/live_web_devices.h"
#include "backends/web/stepped_web_devices.h"
#include "machine/machine.h"
#include "script/recorder.h"
#include "script/script_writer.h"
#include "shell/startup.h"

EM_JS(int, orvex_arg_count, (), { return orvexPage.args.length; });
EM_JS(int, orvex_test_mode, (), { return orvexPage.step.on ? 1 : 0; });
EM_JS(void, orvex_note_no_storage, (),
      { orvexPage.standing("The browser's storage is not available: files last only until the page is closed."); });
EM_JS(void, orvex_ended, (int code), { orvexPage.ended(code); });
EM_JS(void, orvex_arg, (int i, char* out, int size), { stringToUTF8(orvexPage.args[i], out, size); });

// Where the session is recorded; the page's Record reads it from there (page/buttons.js).
constexpr const char* kRecording = "/tmp/orvex-session.txt";

// The page's script has mounted the browser's storage at /orvex and read the
// page's parameters before main runs; the sprite files live there.
int main() {
  std::vector<std::string> args;
  for (int i = 0, count = orvex_arg_count(); i < count; ++i) {
    char arg[256] = {};
    orvex_arg(i, arg, sizeof arg);
    args.emplace_back(arg);
  }
  bool stepped = orvex_test_mode() != 0;
  if (chdir("/orvex") != 0) orvex_note_no_storage();

  // The test driver's virtual clock, or the page's own.
  std::unique_ptr<orvex::WebDevices> webDevices;
  if (stepped)
    webDevices = std::make_unique<orvex::SteppedWebDevices>();
  else
    webDevices = std::make_unique<orvex::LiveWebDevices>();
  orvex::WebDevices& web = *webDevices;
  // The session is recorded as it goes, in memory, for the page's Record
  // button; the stepped clock starts at midnight, as the replay's does.
  std::optional<orvex::ScriptWriter> writer;
  std::optional<orvex::Recorder> recorder;
  if (int fd = open(kRecording, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); fd >= 0) {
    writer.emplace(fd, kRecording, args, stderr, stepped ? std::optional<uint32_t>(0) : std::nullopt);
    web.Witness(&recorder.emplace(web, *writer));
  }
  orvex::Devices& devices = recorder ? static_cast<orvex::Devices&>(*recorder) : web;
  auto machine = std::make_unique<orvex::Machine>(devices);
  int code = orvex::RunProgram(*machine, std::move(args));
  // As on the desktop: an incomplete recording changes the status.
  if (writer) code = writer->End(code);
  orvex_ended(code);
  return code;
}
