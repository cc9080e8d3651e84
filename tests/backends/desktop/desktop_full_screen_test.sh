#!/bin/sh
# orvex on a bare X server (Xvfb, no window manager). Alt+Enter makes the
# window cover the display and shows the picture, pointer included, exactly
# as a window of the display's size shows it; Alt+Enter again gives back
# the window and the picture as they were.
# Argument: the orvex executable.
set -eu
orvex="$1"
for tool in Xvfb xdotool xwininfo import compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: install the Debian packages xvfb xdotool x11-utils imagemagick"
    exit 77
  fi
done
work="$(mktemp -d)"
server=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# until_true CONDITION WHAT: waits for a shell condition, failing after 20 s.
until_true() {
  tries=0
  until eval "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 400 ]; then
      echo "never happened: $2"
      exit 1
    fi
    sleep 0.05
  done
}

# An X server on a display it picks itself; it writes the number once it
# takes connections.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
until_true '[ -s "$work/display" ] || ! kill -0 "$server" 2>/dev/null' "Xvfb"
kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

cd "$work"
"$orvex" -s >out.txt 2>err.txt &
program=$!
until_true '[ -n "$(xdotool search --name "^ORVEX$" 2>/dev/null)" ]' "the window"
window="$(xdotool search --name '^ORVEX$' | head -n 1)"
until_true 'xwininfo -id "$window" | grep -q IsViewable' "the window on the display"

geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}'; }
# shot FILE: the whole display once it stops changing, the pointer over
# the editing area.
shot() {
  xdotool mousemove 401 401 mousemove 400 400
  import -window root "png:$1"
  tries=0
  while :; do
    sleep 0.2
    import -window root png:next.png
    [ "$(compare -metric AE "$1" next.png null: 2>&1)" = 0 ] && break
    mv next.png "$1"
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the display never settled"; exit 1; }
  done
}
same() {
  differ="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  if [ "$differ" != 0 ]; then
    echo "$3: $differ pixels differ"
    exit 1
  fi
}

# GO, at the bottom of the title screen.
[ "$(geometry)" = "1280x960+0+32" ] || { echo "first window: $(geometry)"; exit 1; }
xdotool mousemove 640 909 click 1
shot window.png

xdotool key alt+Return
until_true '[ "$(geometry)" = "1280x1024+0+0" ]' "the window covering the display (it is $(geometry))"
shot full.png

xdotool key alt+Return
until_true '[ "$(geometry)" = "1280x960+0+32" ]' "the window back as it was (it is $(geometry))"
shot back.png
same window.png back.png "the window after full screen and back"

xdotool windowsize "$window" 1280 1024 windowmove "$window" 0 0
until_true '[ "$(geometry)" = "1280x1024+0+0" ]' "the window of the display's size"
shot sized.png
same sized.png full.png "full screen and a window of the display's size"
grep -v '^$' err.txt && { echo "orvex wrote on stderr"; exit 1; }
echo "full screen and back on a bare X server: as a window shows it"
