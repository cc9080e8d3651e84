/*
 * Two process-wide set-up calls come first, then ConvertMain runs on the standard streams and
 * gives the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "convert_main.h"
#include "system/fd_io.h"
#include "system/temporary_files.h"

int main(int argc, char** argv) {
  orvex::FailWritesInsteadOfSignals();
  orvex::RemoveTemporariesOnEndSignals();
  return orvex::ConvertMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
