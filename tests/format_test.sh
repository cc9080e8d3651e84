#!/bin/sh
# Every C++ file of the tree is as clang-format writes it (.clang-format).
# Argument: the source tree.
set -eu
cd "$1"
find src app tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror
