#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "convert_main.h"

int main(int argc, char** argv) {
  // A write past a file-size limit fails as a write, reported like a full
  // disk, instead of ending the program with unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that went away fails the write, as a full disk does.
  std::signal(SIGPIPE, SIG_IGN);
  return orvex::ConvertMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
