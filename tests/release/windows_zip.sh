#!/usr/bin/env bash
# Makes the Windows archive with cpack -G ZIP and checks it: korvane2-VERSION-win64.zip holding korvane2.exe,
# a short README for its users and the licence, these two as Windows text (every line ending in CR LF).
#
# Usage: windows_zip.sh BUILD_FOLDER
source "$(dirname "$0")/release_test.sh"
build=$1

make_zip win64
top=$scratch/unpacked/$(basename "$zip" .zip)
held=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
[ "$held" = "./LICENSE.txt ./README.txt ./korvane2.exe " ] || fail "the archive holds: $held"
expect_crlf_texts "$top/README.txt" "$top/LICENSE.txt"
grep -q "MIT License" "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
# The README is the users' own: what the program does and how to run it on Windows, not how to build it.
expect_users_readme "$top/README.txt" "korvane2 $version for Windows" korvane2 112.345b Ctrl-Z "CR LF" q
expect_within_79_columns README.txt <"$top/README.txt"
# It says how PowerShell runs a program of the current folder, and where to report a problem.
readme=$(tr -d '\r' <"$top/README.txt")
for words in '^    \.\\korvane2$' 'Report a problem to [^ ]+@'; do
  grep -Eq "$words" <<<"$readme" || fail "README.txt does not say $words"
done
echo "$(basename "$zip"): $held"
