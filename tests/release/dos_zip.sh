#!/usr/bin/env bash
# Makes the DOS archive with cpack -G ZIP and checks it: korvane2-VERSION-dos.zip holding, at its top and under
# DOS's 8.3 names, KORVANE2.COM as built, a short README for its users and the licence, both as DOS text (every
# line ending in CR LF).
#
# Usage: dos_zip.sh BUILD_FOLDER
source "$(dirname "$0")/release_test.sh"
build=$1

make_zip dos
entries=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "KORVANE2.COM LICENSE.TXT README.TXT " ] || fail "the archive holds: $entries"
for entry in $entries; do
  [[ "$entry" =~ ^[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}$ ]] || fail "$entry is not a DOS 8.3 name"
done
top=$scratch/unpacked
cmp -s "$top/KORVANE2.COM" "$build/KORVANE2.COM" || fail "KORVANE2.COM is not the program built"
expect_crlf_texts "$top/README.TXT" "$top/LICENSE.TXT"
grep -q "MIT License" "$top/LICENSE.TXT" || fail "LICENSE.TXT is not the licence"
# The README is the users' own: what the program does, what it needs and how to run it on DOS and in DOSBox.
expect_users_readme "$top/README.TXT" "korvane2 $version for MS-DOS" \
  KORVANE2 DOSBox "mount c" 386 coprocessor 112.345b Ctrl-Z "CR LF" ERRORLEVEL
echo "$(basename "$zip"): $entries"
