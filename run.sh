#!/bin/sh
# Builds ORVEX in this checkout if needed (build/run/app/ then holds orvex,
# orvex-replay and orvex-convert) and starts the editor in the folder it was
# called from, so sprites are saved there. Arguments go to the program (-s
# starts it silent).
set -eu
checkout="$(cd "$(dirname "$0")" && pwd)"
caller="$(pwd)"
cd "$checkout"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF >/dev/null
cmake --build build/run --target orvex orvex-replay orvex-convert -j "$(nproc)"
cd "$caller"
exec "$checkout/build/run/app/orvex" "$@"
