#!/bin/sh
# Builds ORVEX and runs every test: the plain build, the web page in
# Chromium and Firefox, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets on their seed corpora
# plus a short bounded run.
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $TEST_PACKAGES
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The web page in real browsers, against the orvex-replay just built.
sh tests/web/run.sh build/test/app/orvex-replay

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_FUZZ=ON \
  -DORVEX_DESKTOP=OFF -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
for target in fuzz/*/; do
  name="$(basename "$target")"
  fuzzer="build/fuzz/fuzz/orvex-fuzz-$name"
  work="build/fuzz/$name-corpus"
  mkdir -p "$work"
  echo "fuzz: $name, seed corpus"
  "$fuzzer" -runs=0 "fuzz/$name/corpus" >"build/fuzz/$name-seeds.log" 2>&1 ||
    { tail -n 40 "build/fuzz/$name-seeds.log"; exit 1; }
  echo "fuzz: $name, bounded run"
  "$fuzzer" -max_total_time=20 -runs=500000 -max_len=4096 -timeout=5 -artifact_prefix=build/fuzz/ \
    "$work" "fuzz/$name/corpus" >"build/fuzz/$name.log" 2>&1 ||
    { tail -n 40 "build/fuzz/$name.log"; exit 1; }
done
echo "all tests passed"
