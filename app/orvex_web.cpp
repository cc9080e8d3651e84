#include <emscripten.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/program.h"
#include "files/sprite_format.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/web/web_devices.h"
#include "shell/startup.h"

EM_JS(int, orvex_arg_count, (), { return orvexPage.args.length; });
EM_JS(int, orvex_stepped, (), { return orvexPage.step.on ? 1 : 0; });
EM_JS(void, orvex_no_storage, (), {
  orvexPage.standing("The browser's storage is not available: files last only until the page is closed.");
});
EM_JS(void, orvex_ended, (int code), { orvexPage.ended(code); });
EM_JS(void, orvex_arg, (int i, char* out, int size), { stringToUTF8(orvexPage.args[i], out, size); });

// The page's script has mounted the browser's storage at /orvex and read the
// page's parameters before main runs; the sprite files live there.
int main() {
  std::vector<std::string> args;
  for (int i = 0, count = orvex_arg_count(); i < count; ++i) {
    char arg[256] = {};
    orvex_arg(i, arg, sizeof arg);
    args.emplace_back(arg);
  }
  bool stepped = orvex_stepped() != 0;
  if (chdir("/orvex") != 0) orvex_no_storage();

  orvex::WebDevices devices(stepped);
  auto machine = std::make_unique<orvex::Machine>(devices);
  int code = orvex::RunProgram(*machine, std::move(args), [&devices](const orvex::Program& p) {
    devices.WatchChanged(&p.state.modified);
    devices.WatchOpenFile([&p] {
      const orvex::EditorState& st = p.state;
      return st.spriteExists && st.fileNamed ? orvex::Cp437ToUtf8(st.fileName) + orvex::kSpriteExtension : std::string();
    });
  });
  orvex_ended(code);
  return code;
}
