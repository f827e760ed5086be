#!/usr/bin/env bash
# The built site folder holds the page's files and nothing else, ready to copy to a static host, and its terminal
# is the copy of the package that npm installed from the lock file, at the version pinned.
# Usage: site_holds_the_page_alone.sh SITE_DIR XTERM_PACKAGE_DIR
set -euo pipefail
site=$1 package=$2
expected="icon-192.png icon-512.png index.html korvane2.js korvane2.wasm korvane2.webmanifest page.js service-worker.js xterm-LICENSE.txt xterm.css xterm.js"
found=$(cd "$site" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
if [ "$found" != "$expected" ]; then
  echo "the site holds: $found; expected: $expected"
  exit 1
fi
grep -q '"version": "6.0.0"' "$package/package.json" || { echo "npm installed another xterm.js"; exit 1; }
cmp "$site/xterm.js" "$package/lib/xterm.js"
cmp "$site/xterm.css" "$package/css/xterm.css"
cmp "$site/xterm-LICENSE.txt" "$package/LICENSE"
