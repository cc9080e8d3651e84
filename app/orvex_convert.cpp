#include <iostream>
#include <string>
#include <vector>

#include "convert/convert_main.h"

int main(int argc, char** argv) {
  return orvex::ConvertMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
