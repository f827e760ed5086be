#!/usr/bin/env bash
# The pause before the end is a million real calls of the output service, none optimised away: count the calls
# that the running program makes, with callgrind. The line q makes 14 menu texts, the four newlines, the banner
# and the pause.
set -euo pipefail
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo q | valgrind --tool=callgrind --callgrind-out-file="$out" "$program" >/dev/null 2>&1
# In the caller tree, the lines "< caller (Nx)" above the "* console_printf" line count its calls.
calls=$(callgrind_annotate --tree=caller "$out" | awk '
  /^ *[0-9,]+ .*< .*\(([0-9,]+)x\)/ { match($0, /\(([0-9,]+)x\)/); n = substr($0, RSTART + 1, RLENGTH - 3);
                                      gsub(",", "", n); pending += n; next }
  /\* .*console_printf/ { total += pending; found = 1 }
  { pending = 0 }
  END { if (found) print total; else print "none" }')
expected=$((14 + 1 + 1 + 1000000))
if [ "$calls" != "$expected" ]; then
  echo "console_printf was called $calls times; expected $expected"
  exit 1
fi
echo "console_printf called $calls times"
