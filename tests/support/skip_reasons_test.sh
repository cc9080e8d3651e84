#!/bin/sh
# skip_reasons.sh on a JUnit file as ctest writes it: a GoogleTest skip, a
# script's skip status, a skip with nothing said, and a test that ran.
# Argument: skip_reasons.sh.
set -eu
junit="$(mktemp)"
trap 'rm -f "$junit"' EXIT
trap 'exit 130' INT TERM
cat >"$junit" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="0" disabled="0" skipped="3">
	<testcase name="Files.ReadOnly" classname="Files.ReadOnly" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Running main() from ./googletest/src/gtest_main.cc
Note: Google Test filter = Files.ReadOnly
[ RUN      ] Files.ReadOnly
a line the test printed
/src/tests/files/sprite_file_test.cpp:236: Skipped
no ordinary user &lt;nobody&gt; to run as &amp; so on
[  SKIPPED ] Files.ReadOnly (0 ms)
[  SKIPPED ] 1 test, listed below:
</system-out>
	</testcase>
	<testcase name="Package" classname="Package" time="0.00" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>lintian is missing: install the Debian package lintian
</system-out>
	</testcase>
	<testcase name="Quiet" classname="Quiet" time="0.00" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
	</testcase>
	<testcase name="Ran" classname="Ran" time="0.00" status="run">
		<system-out>[  SKIPPED ] nothing here
</system-out>
	</testcase>
</testsuite>
XML
got="$(sh "$1" "$junit")"
want="skipped: Files.ReadOnly: no ordinary user <nobody> to run as & so on
skipped: Package: lintian is missing: install the Debian package lintian
skipped: Quiet: (no reason given)"
if [ "$got" != "$want" ]; then
  printf 'skip reasons: got\n%s\nwanted\n%s\n' "$got" "$want" >&2
  exit 1
fi
