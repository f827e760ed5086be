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
# It fits one screen of 25 rows, with the prompt's line below it; it mounts the directory in DOSBox on each of the
# systems DOSBox runs on, and says what the DOS suite shows of Ctrl-C.
lines=$(wc -l <"$top/README.TXT")
widest=$(tr -d '\r' <"$top/README.TXT" | awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }')
((lines <= 23 && widest <= 79)) || fail "README.TXT is $lines lines of up to $widest columns: more than a screen"
for host in Windows macOS Linux; do
  grep -q "$host: *mount c " "$top/README.TXT" || fail "README.TXT does not mount the directory on $host"
done
grep -q "Ctrl-C at the prompt or during the banner ends it at" "$top/README.TXT" &&
  grep -q "ERRORLEVEL 3" "$top/README.TXT" || fail "README.TXT does not say that Ctrl-C ends it with ERRORLEVEL 3"
echo "$(basename "$zip"): $entries"
