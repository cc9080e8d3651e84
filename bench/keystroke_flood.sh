#!/bin/sh
# Types a flood of accented letters into orvex's editor with xdotool, each a
# remapping of the keyboard (as for any character the layout lacks), on a
# fresh Xvfb with no window manager, and sends a SIGHUP 5 s into it:
#
#   sh bench/keystroke_flood.sh [LETTERS] [DELAY_MS]
#
# Prints the longest time the recording (orvex --record) stood still between
# its first letters and the SIGHUP (5000 ms: no letters at all), the time from the SIGHUP to the end of the program, and the
# letters recorded by then. LETTERS is 7000 and DELAY_MS (xdotool's between
# keys) 0 unless told. ORVEX_BEFORE=/path/to/another/orvex measures that
# build too.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES xvfb xdotool
letters="${1:-7000}"
delay="${2:-0}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orvex >/dev/null

work="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
awk -v n="$letters" 'BEGIN { for (i = 0; i < n; i++) printf "\303\251" }' >"$work/letters.txt"

now() { date +%s%3N; }  # in ms

# click X Y: a left click on screen pixel (X, Y), 1-based, of the window.
click() {
  geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
  w="${geometry%x*}"
  h="${geometry#*x}"
  pw=$w
  ph=$h
  if [ $((w * 3)) -ge $((h * 4)) ]; then pw=$((h * 4 / 3)); else ph=$((w * 3 / 4)); fi
  x=$(((w - pw) / 2 + ((2 * $1 - 1) * pw) / 640))
  y=$(((h - ph) / 2 + ((2 * $2 - 1) * ph) / 400))
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.2
  xdotool click 1
}

# measure NAME PROGRAM
measure() {
  : >"$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  until [ -s "$work/display" ]; do sleep 0.05; done
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  rm -f "$work"/RECOVER*.TPS "$work/session.txt"
  (cd "$work" && SDL_AUDIODRIVER=dummy exec "$2" --record session.txt -s 2>"$work/stderr.txt") &
  program=$!
  window=""
  until [ -n "$window" ]; do
    sleep 0.1
    window="$(xdotool search --onlyvisible --name '^ORVEX$' 2>/dev/null | head -n 1)" || true
  done
  sleep 0.5
  click 160 175; sleep 1     # GO
  click 299 153; sleep 1.2   # NEW
  click 66 79; sleep 1       # 12 x 8
  click 32 65; sleep 0.5     # a cell: the sprite is changed
  xdotool type --delay "$delay" --file "$work/letters.txt" &
  typist=$!
  start="$(now)"
  size="$(stat -c %s "$work/session.txt")"
  grew=""  # from the first letters written on
  still=0
  while [ $(($(now) - start)) -lt 5000 ]; do
    sleep 0.02
    t="$(now)"
    s="$(stat -c %s "$work/session.txt")"
    if [ "$s" != "$size" ]; then
      size="$s"
      grew="$t"
    fi
    [ -n "$grew" ] && [ $((t - grew)) -gt "$still" ] && still=$((t - grew))
  done
  [ -z "$grew" ] && still=5000
  sent="$(now)"
  kill -HUP "$program"
  status=0
  wait "$program" || status=$?
  answered=$(($(now) - sent))
  kill "$typist" 2>/dev/null || true
  wait "$typist" 2>/dev/null || true
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=""
  recorded="$(grep -o "$(printf '\303\251')" "$work/session.txt" | wc -l)"
  kept=no
  [ -f "$work/RECOVER1.TPS" ] && kept=yes
  printf '%-8s recording still for at most %s ms, SIGHUP answered in %s ms (status %s, sprite kept: %s), %s letters recorded\n' \
    "$1" "$still" "$answered" "$status" "$kept" "$recorded"
}

measure orvex "$build/app/orvex"
[ -n "${ORVEX_BEFORE:-}" ] && measure before "$ORVEX_BEFORE"
exit 0
