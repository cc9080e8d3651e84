#!/bin/sh
# Builds ORVEX and runs its tests, in stages (all four when none is named):
#   plain  the Release build and every test of it
#   web    the web page in Chromium and Firefox, against that build's
#          orvex-replay (emscripten, the browsers, puppeteer-core from npm)
#   asan   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz   the fuzz targets on their seed corpora, then a short bounded run
# Every stage and test that was skipped is named with its reason at the end;
# under CI (CI=true) a stage that could not run fails the run. The tests
# keep their files in a temporary folder of this run, which has to be empty
# again after each stage, and what they start (the browsers, X servers, the
# editor, SDL's audio, npm) has a home of the stage's own there: the real
# home folder has to be as it was.
set -eu
cd "$(dirname "$0")"
all="plain web asan fuzz"
jobs="$(nproc)"

# ctest, then why each skipped test was skipped (ctest itself does not say).
run_tests() {
  status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --output-junit junit.xml || status=$?
  sh tests/support/skip_reasons.sh "$1/junit.xml" | tee "$1/skipped"
  sed "s/^skipped: \([^:]*\): /the test \1 ($stage): /" "$1/skipped" >>"$ORVEX_TEST_SKIPS"
  return "$status"
}

stage_plain() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DORVEX_WERROR=ON >/dev/null
  cmake --build build/test -j "$jobs"
  run_tests build/test
}

# Status 77, the reason in $ORVEX_STAGE_REASON, when the page cannot be tested.
stage_web() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DORVEX_WERROR=ON >/dev/null
  # orvex too: the page's strokes are compared with the desktop's.
  cmake --build build/test -j "$jobs" --target orvex-replay orvex orvex-convert orvex_web_test_tool
  sh tests/web/run.sh build/test/app/orvex-replay
}

stage_asan() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF -DORVEX_WERROR=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan-system.supp:print_suppressions=0" \
    run_tests build/asan
}

stage_fuzz() {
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
}

# One stage in a shell of its own, so that `set -e` holds in it.
if [ "${1:-}" = --stage ]; then
  stage="$2"
  "stage_$stage"
  exit 0
fi

stages="${*:-$all}"
for stage in $stages; do
  case " $all " in
    *" $stage "*) ;;
    *) echo "test.sh: no stage '$stage'; the stages are: $all" >&2; exit 2 ;;
  esac
done
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $TEST_PACKAGES

# npm, in a stage's home, still reads the user's settings and keeps its
# downloads where it keeps them for the user.
home="${HOME:-/}"
npm_config_userconfig="${npm_config_userconfig:-${NPM_CONFIG_USERCONFIG:-$home/.npmrc}}"
npm_config_cache="${npm_config_cache:-${NPM_CONFIG_CACHE:-$(npm config get cache --logs-max=0 2>/dev/null || true)}}"
npm_config_cache="${npm_config_cache:-$home/.npm}"
export npm_config_userconfig npm_config_cache

# The real home three levels down, deep enough for the folders that
# programs make for their settings, caches and crash reports, but for npm's
# cache and this run's folder. Nothing when the home is /.
home_listing() {
  [ "$home" = / ] || find "$home" -maxdepth 3 \( -path "$npm_config_cache" -o -path "$tmp" \) -prune -o -print 2>/dev/null |
    LC_ALL=C sort
}

# The entries of the listing on standard input that are not in $1, each the
# first new one on its path, relative to the home and joined by ", ".
new_in_home() {
  grep -vxF -e "$1" | awk -v home="$home/" '
    { new[$0] = 1; order[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        up = order[i]
        sub(/\/[^\/]*$/, "", up)
        if (!(up in new)) { names = names (names == "" ? "" : ", ") substr(order[i], length(home) + 1) }
      }
      print names
    }'
}

mkdir -p build
ORVEX_TEST_SKIPS="$(pwd)/build/test-skipped" ORVEX_STAGE_REASON="$(pwd)/build/test-stage-reason"
: >"$ORVEX_TEST_SKIPS"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvex-tests-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
# As /tmp: the tests also run programs as an ordinary user.
chmod 1777 "$tmp"
before="$(ls -d /tmp/orvex-* 2>/dev/null || true)"
export ORVEX_TEST_SKIPS ORVEX_STAGE_REASON TMPDIR="$tmp"

passed=0 failed=0 verdict=""
for stage in $stages; do
  status=0
  : >"$ORVEX_STAGE_REASON"
  echo "test.sh: the stage $stage starts"
  started="$(date +%s)"
  home_before="$(home_listing)" stage_home="$tmp/home"
  mkdir -m 700 "$stage_home"
  HOME="$stage_home" XDG_CONFIG_HOME="$stage_home/.config" XDG_CACHE_HOME="$stage_home/.cache" \
    XDG_DATA_HOME="$stage_home/.local/share" XDG_STATE_HOME="$stage_home/.local/state" \
    sh ./test.sh --stage "$stage" || status=$?
  echo "test.sh: the stage $stage ends with status $status after $(($(date +%s) - started)) s"
  rm -rf "$stage_home"
  left="$(cd "$tmp" && ls -A)"
  if [ -n "$left" ]; then
    echo "test.sh: the stage $stage left in the temporary folder:" $left
    rm -rf "${tmp:?}"/* "${tmp:?}"/.[!.]* 2>/dev/null || true
    [ "$status" = 0 ] && status=1
  fi
  # What is new there may be the user's own: it is named, never removed.
  left="$(home_listing | new_in_home "$home_before")"
  if [ -n "$left" ]; then
    echo "test.sh: the stage $stage left in the home folder ($home): $left"
    [ "$status" = 0 ] && status=1
  fi
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
  elif [ "$status" = 77 ]; then
    reason="$(cat "$ORVEX_STAGE_REASON")"
    echo "the stage $stage: $reason" >>"$ORVEX_TEST_SKIPS"
    if [ "${CI:-}" = true ]; then
      failed=$((failed + 1)) verdict="test.sh: the stage $stage could not run under CI: $reason"
      break
    fi
  else
    failed=$((failed + 1)) verdict="test.sh: the stage $stage failed"
    break
  fi
done
# Anything of ours that went to /tmp instead of the run's folder. Other runs
# at the same time make such files too, so this only tells.
new=""
for entry in $(ls -d /tmp/orvex-* 2>/dev/null || true); do
  case "$entry" in "$tmp" | /tmp/orvex-tests-*) continue ;; esac
  echo "$before" | grep -qxF "$entry" || new="$new $entry"
done
if [ -n "$new" ]; then
  # shellcheck disable=SC2086
  echo "test.sh: new in /tmp during this run (ours, or another run's): $(printf '%s\n' $new | wc -l) entries," \
    "such as" $(printf '%s\n' $new | sed 's/-[^-]*$//' | sort -u | head -n 8)
fi

echo "$passed passed, $failed failed"
if [ -n "$verdict" ]; then
  echo "$verdict"
  exit 1
fi
if [ -s "$ORVEX_TEST_SKIPS" ]; then
  echo "passed, but skipped: $(sed 's/$/;/' "$ORVEX_TEST_SKIPS" | tr '\n' ' ' | sed 's/; $//')"
else
  echo "all tests passed"
fi
