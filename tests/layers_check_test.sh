#!/bin/sh
# layers_test.sh fails on a copy of src/ where one platform folder includes
# another beside it, or the platform includes a layer above it.
# Arguments: layers_test.sh, the source tree.
set -eu
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
for case in 'platform/desktop/recorder.h:platform/replay/script.h' 'platform/replay/film.h:platform/web/web_devices.h' \
  'platform/surface.h:canvas/canvas.h'; do
  file="${case%%:*}"
  rm -rf "$work/src"
  cp -R "$2/src" "$work/src"
  echo "#include \"${case#*:}\"" >>"$work/src/$file"
  if sh "$1" "$work" >"$work/out" 2>&1; then
    echo "layers_test.sh passes src/$file including ${case#*:}" >&2
    exit 1
  fi
  grep -q "src/$file" "$work/out" || { cat "$work/out" >&2; exit 1; }
done
