#!/bin/sh
# Builds ORVEX if needed and starts the editor; arguments go to the program
# (-s starts it silent).
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF >/dev/null
cmake --build build/run --target orvex -j "$(nproc)"
exec build/run/app/orvex "$@"
