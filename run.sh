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
# Quiet when everything is up to date: only a build that builds shows.
{ cmake --build build/run --target orvex orvex-replay orvex-convert -j "$(nproc)" 2>&1; echo "$?" >build/run/built; } |
  grep --line-buffered -v -e '^\[ *[0-9]*%\] Built target ' -e '^Consolidate compiler generated dependencies ' || true
[ "$(cat build/run/built)" = 0 ] || exit 1
cd "$caller"
exec "$checkout/build/run/app/orvex" "$@"
