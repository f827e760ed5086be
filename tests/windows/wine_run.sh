#!/usr/bin/env bash
# Runs a Windows program under Wine, for ctest (CMAKE_CROSSCOMPILING_EMULATOR). Wine's helper processes inherit
# the program's output streams and some outlive it, which would keep ctest's pipe open: the program's output goes
# to files, shown once it has ended. Run with a wineserver already started (see tests/windows/windows.sh).
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
WINEDEBUG=${WINEDEBUG:--all} /usr/lib/wine/wine64 "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
