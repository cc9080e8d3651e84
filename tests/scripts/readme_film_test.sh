#!/bin/sh
# The README's lines that make the film, typed as they stand in a folder
# other than the sources, with the sources' script: they say nothing but
# that the session still ran at the end, and leave nothing there but
# film.gif, and nothing in the temporary folder.
# Arguments: the source tree, orvex-replay.
set -eu
source_dir="$1" replay="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
fail() {
  echo "README film: $*" >&2
  exit 1
}

# The sh block after "The film above".
awk '/The film above/ { found = 1 } found && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit }
     inside { print }' "$source_dir/README.md" >"$work/lines.sh"
grep -q 'orvex-replay --film' "$work/lines.sh" || fail "no film command after 'The film above' in README.md"
sed -i "s|<docs/film.txt|<\"$source_dir/docs/film.txt\"|" "$work/lines.sh"
mkdir -p "$work/tools" "$work/elsewhere" "$work/tmp"
ln -s "$(cd "$(dirname "$replay")" && pwd)/$(basename "$replay")" "$work/tools/orvex-replay"

status=0
(cd "$work/elsewhere" && PATH="$work/tools:$PATH" TMPDIR="$work/tmp" sh "$work/lines.sh") >"$work/out" 2>&1 ||
  status=$?
[ "$status" = 0 ] || { cat "$work/lines.sh" "$work/out" >&2; fail "the lines ended with status $status"; }
# The film's session still runs when its script ends: that alone is said.
if grep -v 'with the program still running$' "$work/out" >&2; then fail "the lines said the above"; fi
left="$(cd "$work/elsewhere" && ls -A)"
[ "$left" = film.gif ] || fail "the folder holds '$left', not film.gif alone"
[ -z "$(ls -A "$work/tmp")" ] || fail "left in the temporary folder: $(ls -A "$work/tmp")"
[ "$(head -c 6 "$work/elsewhere/film.gif")" = GIF89a ] || fail "film.gif is no GIF"
[ "$(wc -c <"$work/elsewhere/film.gif")" -gt 100000 ] || fail "film.gif is too small for the 27 s film"
echo "the README's film lines work in any folder and leave only film.gif"
