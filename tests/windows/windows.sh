#!/usr/bin/env bash
# Builds the Windows console version with MinGW-w64 and runs its tests under Wine, in a throw-away Wine prefix
# that this script makes, serves and removes. Wine's helper processes inherit the output of whatever starts them
# and some outlive it: the server and the prefix are started here with their output on /dev/null, before any
# test, so that no pipe of ctest's is ever held open by them.
set -euo pipefail
cd "$(dirname "$0")/../.."
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/korvane2-wine.XXXXXX)
export WINEDEBUG=-all
stop() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop EXIT
wineserver -p >/dev/null 2>&1 </dev/null
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null
started=$SECONDS
cmake --workflow --preset windows-tests
echo "the Windows build and its tests took $((SECONDS - started)) s after the prefix was made"
