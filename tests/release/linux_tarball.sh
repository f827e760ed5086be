#!/usr/bin/env bash
# Checks the download for Linux on one CPU: korvane2-VERSION-linux-ARCH.tar.gz in the build folder holds one
# folder of its own name with the program (static, for that CPU), the manual page, the user's text for Linux and
# the licence; the text names this file for its machines; and the program, unpacked and started (through the
# emulator, when one is given), answers a dialogue. The program for every 32-bit ARM is marked ARMv6 with VFPv2,
# and the build's program (the same code, with the symbols that tell code from data) holds no later instruction.
#
# Usage: linux_tarball.sh BUILD_FOLDER ARCH [EMULATOR...]
source "$(dirname "$0")/release_test.sh"
build=$1
arch=$2
shift 2

tarball=$(ls "$build"/korvane2-*-linux-"$arch".tar.gz)
name=$(basename "$tarball" .tar.gz)
[[ "$name" =~ ^korvane2-[0-9]+\.[0-9]+\.[0-9]+-linux-$arch$ ]] || fail "archive name: $name"
held=$(tar -tzvf "$tarball" | awk '{ print $1, $2, $6 }' | sort | tr '\n' ';')
expected="-rw-r--r-- 0/0 $name/LICENSE;-rw-r--r-- 0/0 $name/README.txt;-rw-r--r-- 0/0 $name/korvane2.1;"
expected+="-rwxr-xr-x 0/0 $name/korvane2;drwxr-xr-x 0/0 $name/;"
[ "$held" = "$expected" ] || fail "the archive holds: $held"
tar -xzf "$tarball" -C "$scratch"
top=$scratch/$name

case $arch in
  x86_64) machine="x86-64" ;;
  aarch64) machine="ARM aarch64" ;;
  armhf | armv6) machine="ARM, EABI5" ;;
  *) fail "no machine known for $arch" ;;
esac
description=$(file -b "$top/korvane2")
[[ "$description" == *"$machine"* && "$description" == *"statically linked"* && "$description" == *stripped* &&
   "$description" != *"not stripped"* ]] || fail "korvane2 is $description"
grep -q "^korvane2 for Linux" "$top/README.txt" || fail "README.txt is not the user's text for Linux"
expect_within_79_columns README.txt <"$top/README.txt"
MANWIDTH=80 man -l "$top/korvane2.1" 2>/dev/null | expect_within_79_columns "the manual page at 80 columns"
# Its lines that keep the program and its manual page make each folder before they copy into it (a cp into a
# folder that is missing makes a file of its name), and the lines for the user's own folders work as written:
# afterwards the program is there and man finds its page.
keeping=$(sed -n '/^    mkdir -p /,/^$/p' "$top/README.txt" | sed 's/^    //')
[ -n "$keeping" ] || fail "README.txt has no lines that keep the program"
while read -r command arguments; do
  case $command in
    mkdir) made+=" ${arguments#-p }" ;;
    cp) folder=${arguments##* }
        [[ " ${made:-} " == *" ${folder%/} "* ]] || fail "README.txt copies into $folder, which no line before makes" ;;
    "") made= ;;
  esac
done <<<"$keeping"
own=$(sed -n '/^    mkdir -p ~/,/^$/p' "$top/README.txt")
[ -n "$own" ] || fail "README.txt has no lines that keep the program in the user's own folders"
mkdir "$scratch/home"
(cd "$top" && HOME=$scratch/home bash -e -c "$own") || fail "README.txt's lines for the user's own folders failed"
[ -x "$scratch/home/.local/bin/korvane2" ] || fail "README.txt's lines put no program in ~/.local/bin"
MANPATH=$scratch/home/.local/share/man man -w korvane2 >/dev/null 2>&1 || fail "man finds no page after README.txt's lines"
grep -q "korvane2-VERSION-linux-$arch.tar.gz" "$top/README.txt" || fail "README.txt does not say who takes $name"
grep -q "MIT License" "$top/LICENSE" || fail "LICENSE is not the licence"
grep -q '^\.TH KORVANE2 1 .*"korvane2 [0-9.]*"' "$top/korvane2.1" || fail "korvane2.1 is not the manual page"

if [ "$arch" = armv6 ]; then
  marks=$(readelf -A "$top/korvane2" | grep -E 'Tag_(CPU_arch|FP_arch|THUMB_ISA_use):' | tr -s ' \n' ' ')
  [ "$marks" = " Tag_CPU_arch: v6 Tag_THUMB_ISA_use: Thumb-1 Tag_FP_arch: VFPv2 " ] ||
    fail "korvane2 is marked for:$marks (an ARMv6 with VFPv2 is a Raspberry Pi 1 or Zero)"
  # What an ARMv6 and VFPv2 lack: ARMv7's instructions, Thumb-2's wide ones, VFPv3's constants and its registers
  # d16 to d31, NEON. The unwinder's save and restore of d16 to d31 runs only for a frame that saved them.
  later=$(arm-linux-gnueabi-objdump -d --no-show-raw-insn "$build/korvane2" | tr '\t' ' ' |
    awk '/^[0-9a-f]+ <.*>:$/ { function_name = $2 } /^ +[0-9a-f]+: / { print function_name, $0 }' |
    grep -E ': (movw|movt|dmb|dsb|isb|bfi|bfc|ubfx|sbfx|rbit|mls|sdiv|udiv|pldw|vmov\.f(32|64) [sd][0-9]+, #|vld[1-4]|vst[1-4])|\.w |\<d(1[6-9]|2[0-9]|3[01])\>|\<q[0-9]+\>' |
    grep -v '^<__gnu_Unwind_\(Restore\|Save\)_VFP_D_16_to_31>:' || true)
  [ -z "$later" ] || fail "instructions an ARMv6 with VFPv2 lacks: ${later:0:2000}"
fi
(cd "$top" && expect_dialogue_answered "the program" "$@" ./korvane2)
echo "$name.tar.gz: $(tr ';' ' ' <<<"$held"); its program ($description) answered"
