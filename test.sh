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

# ctest, then why each skipped test was skipped (ctest itself does not say).
run_tests() {
  status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --output-junit junit.xml || status=$?
  sh tests/support/skip_reasons.sh "$1/junit.xml"
  return "$status"
}

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DORVEX_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
run_tests build/test

# The web page in real browsers, against the orvex-replay just built.
sh tests/web/run.sh build/test/app/orvex-replay

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF -DORVEX_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan-system.supp:print_suppressions=0" \
  run_tests build/asan

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_FUZZ=ON -DORVEX_WERROR=ON \
  -DORVEX_DESKTOP=OFF -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
# An input that makes a reader take far more memory than any sprite needs
# is a finding too.
limits="-rss_limit_mb=512 -malloc_limit_mb=64"
for target in fuzz/*/; do
  name="$(basename "$target")"
  fuzzer="build/fuzz/fuzz/orvex-fuzz-$name"
  work="build/fuzz/$name-corpus"
  mkdir -p "$work"
  echo "fuzz: $name, seed corpus"
  # shellcheck disable=SC2086
  "$fuzzer" $limits -runs=0 "fuzz/$name/corpus" >"build/fuzz/$name-seeds.log" 2>&1 ||
    { tail -n 40 "build/fuzz/$name-seeds.log"; exit 1; }
  echo "fuzz: $name, bounded run"
  # shellcheck disable=SC2086
  "$fuzzer" $limits -max_total_time=20 -runs=500000 -max_len=4096 -timeout=5 -artifact_prefix=build/fuzz/ \
    "$work" "fuzz/$name/corpus" >"build/fuzz/$name.log" 2>&1 ||
    { tail -n 40 "build/fuzz/$name.log"; exit 1; }
done
echo "all tests passed"
