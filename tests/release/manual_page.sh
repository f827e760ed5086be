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
# Every section a reader looks for is there.
for section in NAME SYNOPSIS DESCRIPTION TRACKS INPUT "EXIT STATUS" NOTES; do
  grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "no section $section"; exit 1; }
done
echo "manual page formats cleanly"
