#!/bin/sh
# cpack -G DEB of this build, then Debian's checks on the package: Depends
# as dpkg-shlibdeps finds it from the programs (and the build's list for
# machines without it the same), the manual pages compressed, the copyright
# file and the user manual in the documents, the AppStream metainfo, and
# lintian without an error.
# Arguments: the build directory, then the programs built.
set -eu
build="$1"
shift
for tool in cpack:cmake dpkg-shlibdeps:dpkg-dev lintian:lintian; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "${tool%%:*} is missing: install the Debian package ${tool#*:}"
    exit 77
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
fail() {
  echo "package: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/*.deb)"
[ -f "$deb" ] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/files"
depends="$(dpkg-deb -f "$deb" Depends)"

libraries="libc6"
for program in "$@"; do
  grep -qx "usr/bin/$program" "$work/files" || fail "usr/bin/$program is not in the package"
  [ "$program" = orvex ] && libraries="$libraries libsdl2-2.0-0"
done
for library in $libraries; do
  echo "$depends" | grep -Eq "(^|, )$library( |,|$)" || fail "Depends lacks $library: $depends"
done
# The list the build falls back on without dpkg-shlibdeps names the same
# packages, but for the runtimes of a sanitizer build, which is not for
# packaging.
names() { tr ',' '\n' | sed 's/(.*//; s/ //g' | grep -Ev '^(lib(asan|ubsan)[0-9]+)?$' | sort -u; }
found="$(echo "$depends" | names)" fallback="$(names <"$build/generated/deb-depends")"
[ "$found" = "$fallback" ] ||
  fail "the fallback Depends ($(echo $fallback)) is not what dpkg-shlibdeps finds ($(echo $found))"
if grep -E '^usr/share/man/.*[^/]$' "$work/files" | grep -v '\.gz$'; then
  fail "manual pages above are not compressed"
fi
metainfo=""
case " $* " in *" orvex "*) metainfo="$(grep -x 'usr/share/metainfo/.*\.metainfo\.xml' "$work/files")" ||
  fail "the AppStream metainfo is not in the package" ;;
esac
for file in usr/share/doc/orvex/copyright usr/share/doc/orvex/changelog.gz usr/share/doc/orvex/ORVEN.DOC $metainfo; do
  grep -qx "$file" "$work/files" || fail "$file is not in the package"
done

# lintian leaves files of its own in the temporary folder.
TMPDIR="$work" lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian failed"; }
if grep '^E:' "$work/lintian.log" >&2; then fail "lintian reports errors"; fi
echo "$(basename "$deb"): Depends: $depends; lintian: no error"
