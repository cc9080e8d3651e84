// A trivial C++ program on the shared C and C++ libraries: what starting
// any such program costs, beside orvex-replay's start.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string name = argc > 0 ? argv[0] : "";
  if (name.empty()) std::puts("no name");
  return 0;
}
