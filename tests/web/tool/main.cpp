// orvex_web_test_tool COMMAND ARGS: see web_test_tool.h.
#include <cstdio>
#include <string>
#include <vector>

#include "web_test_tool.h"

namespace orvex::test {

// Appends to `bytes` without clearing it, and a read error leaves there what had arrived before
// it.
bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread gives 0 both at the end and at an error; only ferror tells them apart, and it has to be
  // asked before the file is closed.
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  return !failed;
}

}  // namespace orvex::test

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string command = args.empty() ? "" : args[0];
  if (command == "script-events" && args.size() == 2) return orvex::test::PrintScriptEvents(args[1]);
  if (command == "png-pixels" && args.size() == 2) return orvex::test::PrintPngPixels(args[1]);
  // The count includes the command itself, so 5 means the four required values. The command is
  // dropped, which makes the width args[0] in WritePng.
  if (command == "png-write" && args.size() >= 5) return orvex::test::WritePng({args.begin() + 1, args.end()});
  std::fputs(
      "usage: orvex_web_test_tool script-events FILE\n"
      "       orvex_web_test_tool png-pixels FILE\n"
      "       orvex_web_test_tool png-write WIDTH HEIGHT COLOUR_TYPE DEPTH [palette=HEX] [transparency=HEX]"
      " [gamma=N] <SAMPLES >PNG\n",
      stderr);
  return 2;
}
