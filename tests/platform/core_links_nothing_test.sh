#!/bin/sh
# The core archive (the program, the surface, the device interface) names
# no symbol of libpng or giflib: those belong to the PNG writer and the
# replay platform. Argument: the archive.
set -eu
symbols="$(nm -A "$1")"
[ -n "$symbols" ] || { echo "nm found no symbol in $1" >&2; exit 1; }
if echo "$symbols" | grep -E ' [A-Za-z] .*(png_|Gif)' >&2; then
  echo "$1 names the outside libraries above" >&2
  exit 1
fi
