#!/usr/bin/env bash
# The program allocates no memory: not for a long line, not for numbers that need the general conversion, not at
# start or exit. valgrind counts every allocation, the C library's own included, by taking the place of the C
# library's malloc when it is loaded; a static program has no C library to load, and valgrind sees none of its
# allocations: such a program is not passed but skipped (status 77).
set -euo pipefail
program=$1
if ! readelf --program-headers "$program" | grep -q 'Requesting program interpreter'; then
  echo "skipped: $program is linked statically, and valgrind cannot see its allocations"
  exit 77
fi
report=$({ printf '112.345b\n1e400b\n1e-400b\n0.%0340d1b\n'; head -c 300000 /dev/zero | tr '\0' ' '; echo 5b; echo q; } |
         valgrind --error-exitcode=3 "$program" 2>&1 >/dev/null)
if ! grep -q 'total heap usage: 0 allocs' <<<"$report"; then
  echo "$report"
  exit 1
fi
grep 'total heap usage' <<<"$report"
