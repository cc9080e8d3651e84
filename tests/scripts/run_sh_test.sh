#!/bin/sh
# run.sh called from another folder: it builds in its checkout (quietly when
# nothing is to be built), starts the editor in the caller's folder with the
# caller's arguments, and a sprite saved there lands there. The checkout is a copy whose cmake and package
# step do nothing and whose editor is orvex-replay on a script that makes a
# 10 x 10 sprite, saves it as "here" and exits.
# Arguments: the source tree, orvex-replay.
set -eu
source_dir="$1" replay="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
fail() {
  echo "run.sh: $*" >&2
  exit 1
}

checkout="$work/the checkout" caller="$work/caller" tools="$work/tools"
mkdir -p "$checkout/scripts" "$checkout/build/run/app" "$caller" "$tools"
cp "$source_dir/run.sh" "$checkout/run.sh"
printf 'ensure_packages() { :; }\nBUILD_PACKAGES=""\n' >"$checkout/scripts/packages.sh"
cat >"$tools/cmake" <<TOOL
#!/bin/sh
echo "\$(pwd): \$*" >>"$work/cmake.log"
[ "\$1" != --build ] || cat "$work/build-output"
TOOL
cat >"$checkout/build/run/app/orvex" <<TOOL
#!/bin/sh
pwd >"$work/started-in"
echo "\$*" >"$work/args"
exec "$replay" --log "$work/replay.log" "$work/script.txt" "\$@"
TOOL
chmod +x "$tools/cmake" "$checkout/build/run/app/orvex"
cat >"$work/script.txt" <<'SCRIPT'
wait 10
click 160 175
wait 300
click 299 153
wait 700
move 60 85
wait 50
press left
wait 50
release left
wait 600
click 262 153
wait 500
click 262 120
wait 310
type here
key enter
wait 1000
click 262 140
wait 500
SCRIPT

# A build with nothing to do says nothing; one that builds shows what it does.
up_to_date="[ 40%] Built target orvex_core
Consolidate compiler generated dependencies of target orvex
[100%] Built target orvex"
building="[ 50%] Building CXX object src/CMakeFiles/orvex_core.dir/x.cpp.o
[100%] Built target orvex"
for build in "$up_to_date" "$building"; do
  echo "$build" >"$work/build-output"
  rm -f "$caller/here.TPS"
  status=0
  (cd "$caller" && PATH="$tools:$PATH" sh "../the checkout/run.sh" -s >"$work/out" 2>&1) || status=$?
  [ "$status" = 0 ] || { cat "$work/out" "$work/replay.log" >&2; fail "ended with status $status"; }
  shown="$(echo "$build" | grep -v -e 'Built target' -e '^Consolidate' || true)"
  [ "$(cat "$work/out")" = "$shown" ] || { cat "$work/out" >&2; fail "printed the above, not '$shown'"; }
done
[ "$(cat "$work/started-in")" = "$caller" ] || fail "the editor started in $(cat "$work/started-in"), not in $caller"
[ "$(cat "$work/args")" = "-s" ] || fail "the editor got the arguments '$(cat "$work/args")', not '-s'"
grep -qx "$checkout: --build build/run --target orvex orvex-replay orvex-convert -j [0-9]*" "$work/cmake.log" ||
  { cat "$work/cmake.log" >&2; fail "did not build the three programs in the checkout"; }
[ "$(wc -c <"$caller/here.TPS")" -eq 166 ] || fail "the sprite was not saved where run.sh was called"
[ ! -e "$checkout/here.TPS" ] || fail "the sprite was saved in the checkout"
echo "run.sh from another folder: built in the checkout, saved in the caller's folder"
