#!/bin/sh
# The layers check refuses each kind of upward include, a backend that
# stands on another or on the program, and an outside symbol a layer does
# not list: each case is made on a scratch copy of the tree, and the check
# must fail and name it. Arguments: check.sh, the build folder, the source
# tree.
set -eu
check="$1" build="$(cd "$2" && pwd)" src="$(cd "$3" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# A scratch tree and a build folder whose commands compile it.
fresh() {
  rm -rf "$work/tree" "$work/build"
  mkdir -p "$work/tree" "$work/build"
  for top in src app tests bench fuzz tools; do cp -R "$src/$top" "$work/tree/$top"; done
  sed -E "s#$src/(src|app|tests|bench|fuzz|tools)([/ \"\\])#$work/tree/\1\2#g" "$build/compile_commands.json" \
    >"$work/build/compile_commands.json"
  cp "$build/layers.txt" "$work/build/layers.txt"
}
# The check fails on the scratch tree and says $1.
refused() {
  if sh "$check" "$work/build" "$work/tree" >"$work/out" 2>&1; then
    echo "the layers check passes $2" >&2
    exit 1
  fi
  grep -qF -- "$1" "$work/out" || { echo "for $2 the check says:" >&2; cat "$work/out" >&2; exit 1; }
}

fresh
sh "$check" "$work/build" "$work/tree" || { echo "the layers check fails on the tree as it is" >&2; exit 1; }

# FILE|LINE|WHAT THE CHECK SAYS
while IFS='|' read -r file line says; do
  fresh
  echo "$line" >>"$work/tree/$file"
  refused "$says" "$line in $file"
done <<'CASES'
src/machine/surface.h|#include "../canvas/canvas.h"|includes src/canvas/canvas.h, of src/canvas, which src/machine does not stand on
src/machine/palette.h|#include <editor/editor_loop.h>|includes src/editor/editor_loop.h, of src/editor, which src/machine does not stand on
src/backends/desktop/keymap.h|#include "../replay/replay_devices.h"|of src/backends/replay, which src/backends/desktop does not stand on
src/ui/mouse.cpp|#include "ui/../shell/title.h"|src/ui/mouse.cpp: includes src/shell/title.h
src/files/recovery.cpp|#include "../../app/replay_runner.h"|src/files/recovery.cpp: includes app/replay_runner.h
app/orvex.cpp|#include "../tests/support/forwarding_devices.h"|app/orvex.cpp: includes tests/support/forwarding_devices.h
CASES

# An absolute path.
fresh
echo "#include \"$work/tree/src/editor/size_picker.h\"" >>"$work/tree/src/tools/line.cpp"
refused "src/tools/line.cpp: includes src/editor/size_picker.h" "an absolute path"

# A backend that uses another backend, or the program.
for uses in "machine system backends/replay" "machine system canvas"; do
  fresh
  sed -i "s#^\(backends/desktop|[^|]*|[^|]*|\)[^|]*#\1$uses#" "$work/build/layers.txt"
  refused "src/backends/desktop uses src/${uses##* }" "the desktop using ${uses##* }"
done

# A layer that names libpng's symbols without listing it.
fresh
sed -i 's/^\(png|.*|\)PNG ZLIB$/\1ZLIB/' "$work/build/layers.txt"
refused "src/png (orvex_png) names outside symbols that it does not list: png_" "png without libpng"
