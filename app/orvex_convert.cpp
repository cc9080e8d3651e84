#include <iostream>
#include <string>
#include <vector>

#include "convert_main.h"
#include "system/fd_io.h"

int main(int argc, char** argv) {
  orvex::FailWritesInsteadOfSignals();
  return orvex::ConvertMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
