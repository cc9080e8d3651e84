#!/bin/sh
# What orvex answers without opening a window: --help and --version as the
# first argument (anywhere else they are ignored, as every other argument),
# and which display it could not open. No X server runs: one that opened a
# window would fail here.
# Arguments: orvex, the version.
set -eu
orvex="$1" version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
failures=0
# A display no server holds: no lock file, no socket.
n=399
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
none=":$n"

# check NAME DISPLAY STATUS STREAM TEXT [ARG...]: orvex ARG... with DISPLAY
# (unset for -) ends with STATUS, and the first line of STREAM (out or err)
# is TEXT, or holds it when TEXT starts with "~ ".
check() {
  name="$1" display="$2" want="$3" stream="$4" text="$5"
  shift 5
  status=0
  if [ "$display" = - ]; then
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$orvex" "$@") >"$work/out" 2>"$work/err" </dev/null || status=$?
  else
    (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 20 "$orvex" "$@") >"$work/out" 2>"$work/err" </dev/null || status=$?
  fi
  line="$(head -n 1 "$work/$stream")"
  case "$text" in
    "~ "*) case "$line" in *"${text#"~ "}"*) found=yes ;; *) found=no ;; esac ;;
    *) [ "$line" = "$text" ] && found=yes || found=no ;;
  esac
  if [ "$status" != "$want" ] || [ "$found" = no ]; then
    echo "$name: status $status (want $want), $stream begins '$line' (want '$text')" >&2
    sed 's/^/  stderr: /' "$work/err" >&2
    failures=$((failures + 1))
  fi
}

check "--help" - 0 out "Usage: orvex [--record FILE] [-s]" --help
check "--help names the manual" - 0 out "Usage: orvex [--record FILE] [-s]" --help ignored words
check "--version" - 0 out "orvex $version" --version
check "--version before other words" - 0 out "orvex $version" --version -s
check "--help as the second argument is ignored" "$none" 1 err "~ $none" -s --help
check "--version after --record FILE is the program's, ignored" "$none" 1 err "~ $none" --record rec.txt --version
check "a display without a server" "$none" 1 err "orvex: cannot open a window: the X display $none (DISPLAY) cannot be opened"
check "no display at all" - 1 err "~ no display"

"$orvex" --help | grep -q "man 6 orvex" || { echo "--help does not say where the manual is" >&2; failures=$((failures + 1)); }
[ "$failures" = 0 ] || exit 1
echo "orvex answers --help and --version first, and names a display it cannot open"
