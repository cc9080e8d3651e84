#!/bin/sh
# Prints why each skipped test was skipped, from the JUnit file that
# `ctest --output-junit` wrote: a GoogleTest skip's message, or what a
# test script printed before it exited with its skip status.
# Argument: the JUnit file.
set -eu
[ -f "$1" ] || exit 0
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  function report() {
    if (name == "") return
    text = marked ? said : printed
    printf "skipped: %s: %s\n", name, text == "" ? "(no reason given)" : text
    name = ""
  }
  function add(all, line) { return all == "" ? line : all " / " line }
  /<testcase / {
    report(); skipped = 0; inside = 0; marked = 0; ended = 0; said = ""; printed = ""
    if (match($0, /name="[^"]*"/)) current = unescape(substr($0, RSTART + 6, RLENGTH - 7))
  }
  /<skipped/ { skipped = 1; name = current }
  /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
  inside && skipped {
    line = $0
    if (sub(/<\/system-out>.*/, "", line)) inside = 0
    line = unescape(line)
    # GoogleTest: the message between "file:line: Skipped" and "[  SKIPPED ]".
    if (line ~ /^\[  SKIPPED \]/) ended = 1
    else if (line ~ /: Skipped$/ && !marked) marked = 1
    else if (line != "" && marked && !ended) said = add(said, line)
    else if (line != "" && !marked && line !~ /^(Running main|Note: Google Test|\[)/) printed = add(printed, line)
  }
  /<\/system-out>/ { inside = 0 }
  END { report() }
' "$1"
