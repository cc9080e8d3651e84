#!/bin/sh
# test.sh's closing lines and status, on a copy of the checkout whose cmake,
# packages and web tests are stand-ins and whose ctest does what a case
# says: a count line "N passed, N failed", then a last line that names every
# skipped stage and test with its reason and says "all tests passed" only
# when nothing was skipped; a stage that cannot run fails under CI=true; a
# stage that leaves a file in the run's temporary folder fails, and so does
# one that leaves anything in the home folder, while what its programs write
# into the home that the stage gives them is no leftover.
# Argument: the source tree.
set -eu
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
failures=0

checkout="$work/checkout" tools="$work/tools" home="$work/home"
mkdir -p "$checkout/scripts" "$checkout/tests/support" "$checkout/tests/web" "$tools" "$home/.config"
cp "$source_dir/test.sh" "$checkout/test.sh"
cp "$source_dir/tests/support/skip_reasons.sh" "$checkout/tests/support/"
printf 'ensure_packages() { :; }\nBUILD_PACKAGES=""\nTEST_PACKAGES=""\n' >"$checkout/scripts/packages.sh"
cat >"$checkout/tests/web/run.sh" <<'STAND_IN'
echo "no browser here" >"$ORVEX_STAGE_REASON"
exit 77
STAND_IN
printf '#!/bin/sh\n' >"$tools/cmake"
# ctest: $CASE_CTEST is "skip" (one test skipped), "leave" (a file left in
# the temporary folder), "home" (settings and caches written where $HOME and
# the XDG folders say), "outside" (folders made in the home folder
# $CASE_HOME whatever $HOME says, as a program that looks its home up in the
# password database would) or "pass".
cat >"$tools/ctest" <<'STAND_IN'
#!/bin/sh
dir="$2"
skipped=""
[ "$CASE_CTEST" = skip ] && skipped='<testcase name="Package" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
<system-out>lintian is missing
</system-out></testcase>'
mkdir -p "$dir"
printf '<testsuite>\n%s\n</testsuite>\n' "$skipped" >"$dir/junit.xml"
[ "$CASE_CTEST" = leave ] && : >"${TMPDIR:-/tmp}/left-behind"
if [ "$CASE_CTEST" = home ]; then
  mkdir -p "$HOME/.ssh" "${XDG_CONFIG_HOME:?}/pulse" "${XDG_CACHE_HOME:?}/mozilla" "${XDG_DATA_HOME:?}" "${XDG_STATE_HOME:?}"
  : >"$XDG_CONFIG_HOME/pulse/cookie"
fi
[ "$CASE_CTEST" = outside ] && mkdir -p "$CASE_HOME/.config/stand-in/Crash Reports/new" "$CASE_HOME/Downloads"
exit 0
STAND_IN
chmod +x "$tools/cmake" "$tools/ctest"

# case NAME CI CTEST STATUS COUNT LAST STAGE...: test.sh STAGE... ends with
# STATUS, its line before the last is COUNT and its last line LAST.
case_() {
  name="$1" ci="$2" ctest="$3" want="$4" count="$5" last="$6"
  shift 6
  status=0
  (cd "$checkout" && HOME="$home" XDG_CONFIG_HOME="$home/.config" PATH="$tools:$PATH" CI="$ci" CASE_CTEST="$ctest" \
    CASE_HOME="$home" sh ./test.sh "$@") >"$work/out" 2>&1 || status=$?
  got_count="$(tail -n 2 "$work/out" | sed -n '1{$!p}')" got_last="$(tail -n 1 "$work/out")"
  if [ "$status" != "$want" ] || [ "$got_count" != "$count" ] || [ "$got_last" != "$last" ]; then
    echo "$name: status $status (want $want), closing lines:" >&2
    tail -n 4 "$work/out" | sed 's/^/  /' >&2
    echo "  want: $count / $last" >&2
    failures=$((failures + 1))
  fi
}

case_ "all ran" false pass 0 "1 passed, 0 failed" "all tests passed" plain
case_ "a skipped test and a stage that cannot run" false skip 0 "1 passed, 0 failed" \
  "passed, but skipped: the test Package (plain): lintian is missing; the stage web: no browser here" plain web
case_ "a stage that cannot run under CI" true pass 1 "1 passed, 1 failed" \
  "test.sh: the stage web could not run under CI: no browser here" plain web
case_ "a file left behind" false leave 1 "0 passed, 1 failed" "test.sh: the stage plain failed" plain
grep -q "^test.sh: the stage plain left in the temporary folder: left-behind$" "$work/out" ||
  { echo "a file left behind: not named" >&2; failures=$((failures + 1)); }
case_ "programs that write into their home" false home 0 "1 passed, 0 failed" "all tests passed" plain
case_ "folders left in the home folder" false outside 1 "0 passed, 1 failed" "test.sh: the stage plain failed" plain
grep -qxF "test.sh: the stage plain left in the home folder ($home): .config/stand-in, Downloads" "$work/out" ||
  { echo "folders left in the home folder: not named" >&2; failures=$((failures + 1)); }
case_ "no such stage" false pass 2 "" "test.sh: no stage 'tests'; the stages are: plain web asan fuzz" tests
[ "$failures" = 0 ] || exit 1
echo "test.sh names what it skipped, fails a stage CI cannot run, and one that leaves files in its folder or the home"
