#!/usr/bin/env bash
# Makes the Windows archive with cpack -G ZIP and checks it: korvane2-VERSION-win64.zip holding korvane2.exe,
# a short README for its users and the licence, these two as Windows text (every line ending in CR LF).
#
# Usage: windows_zip.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -G ZIP -B "$scratch/package" >/dev/null)
zip=$(ls "$scratch"/package/korvane2-*-win64.zip)
[[ "$(basename "$zip")" =~ ^korvane2-[0-9]+\.[0-9]+\.[0-9]+-win64\.zip$ ]] || fail "archive name: $zip"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
top=$scratch/unpacked/$(basename "$zip" .zip)
held=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
[ "$held" = "./LICENSE.txt ./README.txt ./korvane2.exe " ] || fail "the archive holds: $held"
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$top/$text")
  crlf=$(grep -c $'\r$' "$top/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "MIT License" "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
# The README is the users' own: what the program does and how to run it on Windows, not how to build it.
version=$(basename "$zip" -win64.zip | sed 's/^korvane2-//')
head -1 "$top/README.txt" | grep -q "^korvane2 $version for Windows" || fail "README.txt is not the users' text"
for needed in korvane2 112.345b Ctrl-Z "CR LF" q; do
  grep -q -- "$needed" "$top/README.txt" || fail "README.txt does not mention $needed"
done
for builders in cmake apt-get dpkg benchmark ctest; do
  ! grep -qi -- "$builders" "$top/README.txt" || fail "README.txt speaks of $builders: the developers' text"
done
echo "$(basename "$zip"): $held"
