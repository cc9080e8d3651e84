#!/bin/sh
# cmake --install into a fresh prefix: the programs, their manual pages
# (compressed, and man renders them without a warning), stripped, the user
# manual and the copyright file with the MIT licence, the desktop entry with
# its AppStream metainfo, and the icons.
# Arguments: cmake, the build directory, the version, the programs built.
set -eu
cmake="$1" build="$2" version="$3"
shift 3
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
trap 'exit 130' INT TERM
fail() {
  echo "install: $*" >&2
  exit 1
}
command -v man >/dev/null 2>&1 || fail "man is missing: install the Debian package man-db"

command -v appstreamcli >/dev/null 2>&1 || fail "appstreamcli is missing: install the Debian package appstream"
command -v readelf >/dev/null 2>&1 || fail "readelf is missing: install the Debian package binutils"

# As the README installs.
"$cmake" --install "$build" --strip --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install failed"; }

editor=no
pages="man1/orvex-replay.1.gz man1/orvex-convert.1.gz"
for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  ! readelf -S "$prefix/bin/$program" | grep -Eq '\.(symtab|debug_)' || fail "bin/$program is not stripped"
  if [ "$program" = orvex ]; then
    editor=yes
    pages="$pages man6/orvex.6.gz"
  fi
done
[ "$("$prefix/bin/orvex-convert" --version)" = "orvex-convert $version" ] || fail "orvex-convert --version"

for page in $pages; do
  file="$prefix/share/man/$page"
  [ -f "$file" ] || fail "share/man/$page is not installed"
  gzip -dc "$file" | grep -q "^\.TH .* \"ORVEX $version\"" || fail "$page does not name version $version"
  warnings="$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)" || fail "man cannot render $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
  [ "$(MANWIDTH=80 man -l "$file" 2>/dev/null | grep -c '^NAME')" = 1 ] || fail "$page renders without NAME"
done

for doc in ORVEN.DOC copyright changelog.gz; do
  [ -f "$prefix/share/doc/orvex/$doc" ] || fail "share/doc/orvex/$doc is not installed"
done
# ORVEX's own files are under the MIT licence, whose text the copyright file
# holds as LICENSE has it.
licence="$(dirname "$0")/../../LICENSE"
sed -n '/^Permission is hereby granted/,$p' "$licence" >"$prefix/licence.want"
sed -n '/^License: Expat$/,/^$/p' "$prefix/share/doc/orvex/copyright" | sed -n '/^ Permission/,$p' |
  sed '/^$/d; s/^ //; s/^\.$//' >"$prefix/licence.got"
[ -s "$prefix/licence.want" ] && cmp -s "$prefix/licence.want" "$prefix/licence.got" ||
  fail "the copyright file does not hold the MIT licence of LICENSE as its Expat licence"

if [ "$editor" = yes ]; then
  entry="$prefix/share/applications/orvex.desktop"
  [ -f "$entry" ] || fail "share/applications/orvex.desktop is not installed"
  for line in "Type=Application" "Exec=orvex" "Icon=orvex" "Categories=Graphics;2DGraphics;RasterGraphics;"; do
    grep -qx "$line" "$entry" || fail "orvex.desktop lacks $line"
  done
  # Software centres: valid AppStream metainfo that launches that entry.
  metainfo="$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)" || fail "no AppStream metainfo is installed"
  appstreamcli validate --no-net "$metainfo" >"$prefix/appstream.log" 2>&1 ||
    { cat "$prefix/appstream.log" >&2; fail "appstreamcli finds fault with $(basename "$metainfo")"; }
  grep -q '<launchable type="desktop-id">orvex.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch orvex.desktop"
  grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not name the MIT licence"
  for size in 32 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvex.png"
    [ -f "$icon" ] || fail "the ${size}x${size} icon is not installed"
    # The PNG signature, then IHDR's width and height as 32-bit words.
    header="$(od -An -tu1 -N24 "$icon" | tr -s ' \n' '  ')"
    want=" 137 80 78 71 13 10 26 10 0 0 0 13 73 72 68 82 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256)) "
    [ "$header" = "$want" ] || fail "the ${size}x${size} icon is not a ${size} x ${size} PNG:$header"
  done
fi
echo "installed and checked: $* and $pages"
