#!/usr/bin/env bash
# The manual page formats without a single warning, both through groff and through man as a user reads it.
set -euo pipefail
page=$1
warnings=$(groff -ww -z -t -man "$page" 2>&1)
warnings+=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# At 80 columns every line fits, with the cursor after it (79 characters), the table of the tracks too.
long=$(MANWIDTH=80 man -l "$page" 2>/dev/null | LC_ALL=C.UTF-8 grep -nE '^.{80,}' || true)
if [ -n "$long" ]; then
  echo "wider than 79 columns: $long"
  exit 1
fi
# The date is the version's own, from NEWS.
version=$(sed -n 's/^\.TH KORVANE2 1 [^ ]* "korvane2 \([0-9.]*\)".*/\1/p' "$page")
date=$(sed -n 's/^\.TH KORVANE2 1 \([^ ]*\) .*/\1/p' "$page")
grep -q "^korvane2 $version ($date " "$(dirname "$0")/../../NEWS" || {
  echo "the manual page of $version is dated $date, which NEWS does not give that version"
  exit 1
}
# Every section a reader looks for is there.
for section in NAME SYNOPSIS DESCRIPTION TRACKS INPUT "EXIT STATUS" NOTES "REPORTING BUGS"; do
  grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "no section $section"; exit 1; }
done
echo "manual page formats cleanly"
