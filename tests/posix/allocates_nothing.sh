#!/usr/bin/env bash
# The program allocates no memory: not for a long line, not for numbers that need the general conversion, not at
# start or exit. valgrind counts every allocation, the C library's own included.
set -euo pipefail
program=$1
report=$({ printf '112.345b\n1e400b\n1e-400b\n0.%0340d1b\n'; head -c 300000 /dev/zero | tr '\0' ' '; echo 5b; echo q; } |
         valgrind --error-exitcode=3 "$program" 2>&1 >/dev/null)
if ! grep -q 'total heap usage: 0 allocs' <<<"$report"; then
  echo "$report"
  exit 1
fi
grep 'total heap usage' <<<"$report"
