#!/bin/sh
# The program takes the C library, libpng and giflib from the system, so
# their security updates reach it. Argument: the program.
set -eu
needed="$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for library in libc.so libpng16.so libgif.so; do
  echo "$needed" | grep -q "^$library" || { echo "$1 does not load $library; it loads: $needed" >&2; exit 1; }
done
