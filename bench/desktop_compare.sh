#!/bin/sh
# Measures the desktop program beside a trivial SDL2 program
# (bench/trivial_window.cpp), one run of each in turn on a fresh Xvfb with
# no window manager, and prints the medians:
#
#   sh bench/desktop_compare.sh [ROUNDS]
#
# ORVEX_BEFORE=/path/to/another/orvex adds a column for that build.
# The window is 1280 x 960; resident memory is also taken at 640 x 480 and
# 1920 x 1440. Idle wake-ups are the context switches of all the program's
# threads in 10 s with nothing happening, at the title screen and, after a
# click on GO, in the editor. The pointer moves at 110 and at 50 moves per second for the
# presents per second. Xvfb reports no refresh rate, so orvex presents at
# most 60 times a second.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $BENCH_PACKAGES
rounds="${1:-5}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orvex orvex-trivial-window orvex-desktop-probe >/dev/null

results="$(mktemp)"
numbers="$(mktemp)"
trap 'rm -f "$results" "$numbers"' EXIT
trap 'exit 130' INT TERM

# measure NAME SCREEN PROBE-OPTIONS -- PROGRAM ARGS...
measure() {
  name="$1"
  screen="$2"
  shift 2
  # The server picks a free display and writes its number once it is up.
  : >"$numbers"
  Xvfb -displayfd 3 -noreset -screen 0 "${screen}x24" -br -nolisten tcp 3>"$numbers" >/dev/null 2>&1 &
  server=$!
  tries=0
  until [ -s "$numbers" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] && kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  display="$(head -n 1 "$numbers")"
  line="$(DISPLAY=":$display" "$build/bench/orvex-desktop-probe" "$@" || echo "failed")"
  kill "$server"
  wait "$server" 2>/dev/null || true
  [ "$line" = failed ] && { echo "$name on $screen: no figures this round" >&2; return; }
  echo "$name $screen $line" >>"$results"
}

programs="orvex trivial"
[ -n "${ORVEX_BEFORE:-}" ] && programs="$programs before"
# run PROGRAM SCREEN [PROBE-OPTIONS]
run() {
  program="$1"
  screen="$2"
  shift 2
  case "$program" in
    orvex) measure orvex "$screen" "$@" -- "$build/app/orvex" -s ;;
    trivial) measure trivial "$screen" "$@" -- "$build/bench/orvex-trivial-window" ;;
    before) measure before "$screen" "$@" -- "$ORVEX_BEFORE" -s ;;
  esac
}
round=1
while [ "$round" -le "$rounds" ]; do
  for program in $programs; do run "$program" 1280x1024; done
  # Start-up varies most: two more of it a round.
  for program in $programs; do run "$program" 1280x1024 --first-only; done
  for program in $programs; do run "$program" 1280x1024 --first-only; done
  round=$((round + 1))
done
for screen in 800x600 1920x1504; do
  for program in $programs; do run "$program" "$screen" --idle-seconds 0; done
done

awk -v programs="$programs" '
  function median(key,    n, i, j, t, v) {
    n = split(values[key], v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n == 0 ? "-" : v[int((n + 1) / 2)]
  }
  {
    for (i = 3; i <= NF; i++) { split($i, kv, "="); values[$1 " " $2 " " kv[1]] = values[$1 " " $2 " " kv[1]] " " kv[2] }
  }
  END {
    np = split(programs, p, " ")
    head = "|                                               |"; rule = "|---|"
    for (i = 1; i <= np; i++) { head = head " " p[i] " |"; rule = rule "---|" }
    print head; print rule
    row("resident memory, 1280 x 960 (MB)", "1280x1024", "rss_kb", 1 / 1024)
    row("resident memory, 640 x 480 (MB)", "800x600", "rss_kb", 1 / 1024)
    row("resident memory, 1920 x 1440 (MB)", "1920x1504", "rss_kb", 1 / 1024)
    row("exec to first non-black pixels (ms)", "1280x1024", "first_ms", 1)
    row("CPU per present (ms)", "1280x1024", "cpu_per_present_ms", 1)
    row("presents per second, pointer at 110 moves/s", "1280x1024", "presents_per_s", 1)
    row("presents per second, pointer at 50 moves/s", "1280x1024", "slow_presents_per_s", 1)
    row("CPU while the pointer moves at 110/s (ms/s)", "1280x1024", "moving_cpu_ms_per_s", 1)
    row("pointer move to changed pixels (ms)", "1280x1024", "latency_ms", 1)
    row("idle wake-ups in 10 s, title screen", "1280x1024", "idle_title_switches", 0)
    row("idle wake-ups in 10 s, editor", "1280x1024", "idle_editor_switches", 0)
  }
  # A scale of 0: a count, as it is.
  function row(title, screen, field, scale,    line, i, m) {
    line = sprintf("| %-45s |", title)
    for (i = 1; i <= np; i++) {
      m = median(p[i] " " screen " " field)
      line = line sprintf(" %s |", m == "-" ? "-" : scale == 0 ? sprintf("%d", m) : sprintf(scale == 1 ? "%.2f" : "%.1f", m * scale))
    }
    print line
  }
' "$results"
