#!/usr/bin/env bash
# Makes the DOS archive with cpack -G ZIP and checks it: korvane2-VERSION-dos.zip holding, at its top and under
# DOS's 8.3 names, KORVANE2.COM as built, a short README for its users and the licence, both as DOS text (every
# line ending in CR LF).
#
# Usage: dos_zip.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -G ZIP -B "$scratch/package" >/dev/null)
zip=$(ls "$scratch"/package/korvane2-*-dos.zip)
[[ "$(basename "$zip")" =~ ^korvane2-[0-9]+\.[0-9]+\.[0-9]+-dos\.zip$ ]] || fail "archive name: $zip"
entries=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "KORVANE2.COM LICENSE.TXT README.TXT " ] || fail "the archive holds: $entries"
for entry in $entries; do
  [[ "$entry" =~ ^[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}$ ]] || fail "$entry is not a DOS 8.3 name"
done
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
top=$scratch/unpacked
cmp -s "$top/KORVANE2.COM" "$build/KORVANE2.COM" || fail "KORVANE2.COM is not the program built"
for text in README.TXT LICENSE.TXT; do
  lines=$(wc -l <"$top/$text")
  crlf=$(grep -c $'\r$' "$top/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "MIT License" "$top/LICENSE.TXT" || fail "LICENSE.TXT is not the licence"
# The README is the users' own: what the program does, what it needs and how to run it on DOS and in DOSBox.
version=$(basename "$zip" -dos.zip | sed 's/^korvane2-//')
head -1 "$top/README.TXT" | grep -q "^korvane2 $version for MS-DOS" || fail "README.TXT is not the users' text"
for needed in KORVANE2 DOSBox "mount c" 386 coprocessor 112.345b Ctrl-Z "CR LF" ERRORLEVEL; do
  grep -q -- "$needed" "$top/README.TXT" || fail "README.TXT does not mention $needed"
done
for builders in cmake apt-get dpkg benchmark ctest clang; do
  ! grep -qi -- "$builders" "$top/README.TXT" || fail "README.TXT speaks of $builders: the developers' text"
done
echo "$(basename "$zip"): $entries"
