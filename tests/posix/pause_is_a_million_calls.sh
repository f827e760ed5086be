#!/usr/bin/env bash
# The pause before the end is a million real calls of the output service, none optimised away: count, with
# callgrind, the calls that the running program makes between the clear before the banner and the clear it ends
# on. callgrind writes one part of its profile at each clear; the last part holds the banner and the pause alone,
# whatever the menu before them holds.
set -euo pipefail
program=$1
parts=$(mktemp -d)
trap 'rm -rf "$parts"' EXIT
echo q | valgrind --tool=callgrind --callgrind-out-file="$parts/profile" '--dump-after=console_clear*' \
  "$program" >/dev/null 2>"$parts/valgrind.log" || { cat "$parts/valgrind.log"; exit 1; }

# In the caller tree, the lines "< caller (Nx)" above the "* console_printf" line count its calls.
printf_calls() {
  callgrind_annotate --threshold=100 --tree=caller "$1" | awk '
    /^ *[0-9,]+ .*< .*\(([0-9,]+)x\)/ { match($0, /\(([0-9,]+)x\)/); n = substr($0, RSTART + 1, RLENGTH - 3);
                                        gsub(",", "", n); pending += n; next }
    /\* .*console_printf/ { total += pending }
    { pending = 0 }
    END { print total + 0 }'
}

# The parts are profile.1, profile.2, ... up to the last clear; "profile" itself holds what follows it.
last=$(ls "$parts" | sed -n 's/^profile\.\([0-9]*\)$/\1/p' | sort -n | tail -1)
[ -n "$last" ] || { echo "callgrind wrote no part at a clear: is console_clear still a function?"; exit 1; }
calls=$(printf_calls "$parts/profile.$last")
after=$(printf_calls "$parts/profile")
expected=$((1 + 1000000))  # the banner, then the pause
if [ "$calls" != "$expected" ] || [ "$after" != 0 ]; then
  echo "between the last two clears console_printf was called $calls times (expected $expected: the banner and" \
       "the pause); after the last clear $after times (expected 0)"
  exit 1
fi
echo "the banner and the pause: $calls calls of console_printf"
