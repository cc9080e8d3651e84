#!/bin/sh
# Every include in src/ points down the layers: a folder may include only
# itself and the folders of lower rank. Inside the platform, desktop/,
# replay/ and web/ are implementations of its shared level side by side:
# each may include only that level (src/platform/*.h and script/, the
# script language every front end records in) and itself; the shared level
# includes none of them.
set -eu
cd "$1/src"
rank() {
  case "$1" in
    platform) echo 0 ;; canvas) echo 1 ;; ui) echo 2 ;; tools | files) echo 3 ;;
    editor | convert) echo 4 ;; shell) echo 5 ;; *) echo unknown ;;
  esac
}
# The implementation folder of a path below src/platform/, or "" for the
# shared level.
platform_part() {
  case "$1" in
    platform/desktop/* | platform/replay/* | platform/web/*) part="${1#platform/}"; echo "${part%%/*}" ;;
    *) echo "" ;;
  esac
}
status=0
for file in $(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort); do
  from="${file%%/*}"
  from_rank="$(rank "$from")"
  for to in $(sed -n 's#^\#include "\([a-z_]*\)/.*#\1#p' "$file" | sort -u); do
    to_rank="$(rank "$to")"
    if [ "$from_rank" = unknown ] || [ "$to_rank" = unknown ]; then
      echo "src/$file: folder without a layer ($from -> $to)"; status=1
    elif [ "$from" != "$to" ] && [ "$to_rank" -ge "$from_rank" ]; then
      echo "src/$file: $from includes $to, which is not below it"; status=1
    fi
  done
  case "$file" in platform/*) ;; *) continue ;; esac
  own="$(platform_part "$file")"
  for to in $(sed -n 's#^\#include "\(platform/[a-z_]*/[^"]*\)".*#\1#p' "$file" | sort -u); do
    part="$(platform_part "$to")"
    if [ -n "$part" ] && [ "$part" != "$own" ]; then
      echo "src/$file: includes $to, beside its own folder"; status=1
    fi
  done
done
exit "$status"
