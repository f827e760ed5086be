#!/usr/bin/env bash
# The built site folder holds exactly the files the README lists and nothing else, ready to copy to a static
# host, within the weight the page must keep (600 KB, KB of 1024 bytes; 130,000 B with each file gzipped, what a
# phone's network brings within the page's first two seconds); and its
# terminal is the ES module build of the package that npm installed from the lock file, at the version pinned.
# (The page's weight is held here: the site's scripts and styles are served minified, see cmake/web_page.cmake.)
# Usage: site_holds_the_page_alone.sh SITE_DIR XTERM_PACKAGE_DIR README
set -euo pipefail
site=$1 package=$2 readme=$3
# The README's sentence "To put it online, copy the ... files of `build/web` (`a`, `b`, ...)".
expected=$(tr '\n' ' ' < "$readme" | grep -o 'To put it online, copy the [^(]*([^)]*)' | sed 's/^[^(]*//' | grep -o '`[^`]*`' |
           tr -d '`' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
found=$(cd "$site" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
if [ -z "$expected" ] || [ "$found" != "$expected" ]; then
  echo "the site holds: $found; the README lists: $expected"
  exit 1
fi
total=0 gzipped=0
for file in "$site"/*; do
  total=$((total + $(stat -c %s "$file")))
  gzipped=$((gzipped + $(gzip -9 -c "$file" | wc -c)))
done
if ((total > 600 * 1024 || gzipped > 130000)); then
  echo "the site weighs $total B, $gzipped B gzipped: more than 600 KB or 130,000 B"
  exit 1
fi
grep -q '"version": "6.0.0"' "$package/package.json" || { echo "npm installed another xterm.js"; exit 1; }
# The module as the package has it but for its last line, which names a source map the package lacks; its style
# sheet, minified by esbuild as the rest of the site's own scripts and styles are.
sed '$ {\|^//# sourceMappingURL=xterm\.mjs\.map$|d}' "$package/lib/xterm.mjs" | cmp "$site/xterm.js" -
esbuild --minify --log-level=warning --target=chrome100,firefox115,safari15 "$package/css/xterm.css" |
  cmp "$site/xterm.css" -
cmp "$site/xterm-LICENSE.txt" "$package/LICENSE"
