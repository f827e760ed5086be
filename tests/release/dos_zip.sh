#!/usr/bin/env bash
# Makes the DOS archive with cpack -G ZIP and checks it: korvane2-VERSION-dos.zip holding one folder, KORVANE2,
# and in it, under DOS's 8.3 names, KORVANE2.COM as built, a short README for its users and the licence, both as
# DOS text (every line ending in CR LF). The README's mount lines for Linux and macOS are tried in DOSBox on the
# folder unzipped where they say, as a user would unpack it.
#
# Usage: dos_zip.sh BUILD_FOLDER
source "$(dirname "$0")/release_test.sh"
build=$1

make_zip dos
entries=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "KORVANE2/ KORVANE2/KORVANE2.COM KORVANE2/LICENSE.TXT KORVANE2/README.TXT " ] ||
  fail "the archive holds: $entries"
for entry in $entries; do
  for name in ${entry//\// }; do
    [[ "$name" =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9]{1,3})?$ ]] || fail "$name in $entry is not a DOS 8.3 name"
  done
done
top=$scratch/unpacked/KORVANE2
cmp -s "$top/KORVANE2.COM" "$build/KORVANE2.COM" || fail "KORVANE2.COM is not the program built"
expect_crlf_texts "$top/README.TXT" "$top/LICENSE.TXT"
grep -q "MIT License" "$top/LICENSE.TXT" || fail "LICENSE.TXT is not the licence"
# The README is the users' own: what the program does, what it needs and how to run it on DOS and in DOSBox.
expect_users_readme "$top/README.TXT" "korvane2 $version for MS-DOS" \
  KORVANE2 DOSBox "mount c" 386 coprocessor 112.345b Ctrl-Z "CR LF" ERRORLEVEL
# It fits one screen of 25 rows, with the prompt's line below it; it mounts the zip's folder in DOSBox on each of
# the systems DOSBox runs on, says what the DOS suite shows of Ctrl-C and how long the banner stays, and states
# the memory that the program says it needs when it gets less.
lines=$(wc -l <"$top/README.TXT")
widest=$(tr -d '\r' <"$top/README.TXT" | awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }')
((lines <= 23 && widest <= 79)) || fail "README.TXT is $lines lines of up to $widest columns: more than a screen"
for host in Windows macOS Linux; do
  grep -Eq "$host: *mount c [^ ]*[/\\]KORVANE2( |$(printf '\r'))" "$top/README.TXT" ||
    fail "README.TXT does not mount the zip's folder KORVANE2 on $host"
done
# What a redirected run does: it ends as soon as its input does, the NUL device an empty input, and Ctrl-C ends
# it as it ends the rest, what it wrote to a file kept whole and the screen, if it wrote there, blank (the DOS
# suite shows each).
readme=$(tr -d '\r' <"$top/README.TXT" | tr '\n' ' ')
for words in "Ctrl-C at the prompt, during the banner or during a redirected run ends it at once" "ERRORLEVEL 3" \
             "ERRORLEVEL 3, its output kept, or blanked if on the screen" \
             "ERRORLEVEL 0 (redirected, it just ends)" "< NUL is an empty one"; do
  [[ "$readme" == *"$words"* ]] || fail "README.TXT does not say: $words"
done
grep -Eq "banner stays on screen for [0-9.]+ to [0-9.]+ s" "$top/README.TXT" ||
  fail "README.TXT does not say how long the banner stays"
# A typed line's room, a key more refused (with a beep through the BIOS, which DOSBox 0.74 never sounds: the text
# promises none), and the arguments it ignores (/? starts the program like any other).
[[ "$readme" == *"typed line takes up to 127 characters (a key more is refused)"* ]] ||
  fail "README.TXT does not say how long a typed line can be"
! grep -qi beep "$top/README.TXT" || fail "README.TXT promises a beep, which DOSBox does not sound"
grep -q "Arguments, /? too, are ignored" "$top/README.TXT" || fail "README.TXT does not say that arguments are ignored"
need=$(grep -ao 'this program needs [0-9]* KB' "$top/KORVANE2.COM" | grep -o '[0-9]* KB') ||
  fail "KORVANE2.COM says no memory it needs"
grep -Eq "(^| )$need of memory" "$top/README.TXT" || fail "README.TXT does not say that it needs $need of memory"

# The mount lines as a user types them, the zip unpacked into the home folder (Linux) and into Downloads (macOS),
# in one run of DOSBox: each folder made a drive, and the program run there on a short input, redirected as
# README.TXT shows, and once more with /?, which it ignores.
home=$scratch/home
mkdir -p "$home/Downloads"
mounts=
drive=c
for host in Linux macOS; do
  folder=$(tr -d '\r' <"$top/README.TXT" | sed -nE "s/.*$host: *mount c ([^ ]*).*/\1/p")
  unpack_in=$(dirname "${folder/#\~/$home}")
  (cd "$unpack_in" && cmake -E tar xf "$zip")
  printf '112.345b\r\nq\r\n' >"${folder/#\~/$home}/IN.TXT"
  mounts+="mount $drive $folder"$'\n'"$drive:"$'\n'"KORVANE2 ${arguments:-}< IN.TXT > OUT.TXT"$'\n'
  drive=d
  arguments='/? '
done
printf '[sdl]\nautolock=false\n[cpu]\ncore=dynamic\ncycles=max\n[dos]\nkeyboardlayout=none\n[autoexec]\n%sexit\n' \
  "$mounts" >"$scratch/dosbox.conf"
HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 "$run_deadline_seconds" \
  dosbox -conf "$scratch/dosbox.conf" -noconsole >/dev/null 2>&1 ||
  fail "DOSBox did not end within $run_deadline_seconds s, running the program in the folders mounted"
for answered in "$home/KORVANE2/OUT.TXT" "$home/Downloads/KORVANE2/OUT.TXT"; do
  grep -q "At Bristol, at 112.345 mph, the time in seconds = 17.987" "$answered" 2>/dev/null ||
    fail "the program did not answer in the folder that README.TXT mounts: ${answered#"$home"/}"
done
echo "$(basename "$zip"): $entries"
