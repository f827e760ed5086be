#!/usr/bin/env bash
# KORVANE2.COM runs without a math coprocessor: its code holds no x87 instruction. The code is the .text section
# that the link map gives (the data after it may hold any byte); disassembled as the 16-bit code it is, no
# instruction may have an escape to the coprocessor (D8h to DFh) or a WAIT (9Bh) as its opcode, after any
# prefixes.
#
# Usage: no_x87_instruction.sh KORVANE2.COM KORVANE2.MAP
set -euo pipefail
com=$1
map=$2
fail() { echo "$*"; exit 1; }

read -r text_start text_size < <(awk '$1 == ".text" && NF == 3 { print $2, $3; exit }' "$map") ||
  fail "$map gives no .text section"
text_end=$(printf '0x%x' $((text_start + text_size)))
listing=$(objdump -D -b binary -m i386 -M addr16,data16 --adjust-vma=0x100 --start-address="$text_start" \
  --stop-address="$text_end" "$com")
# Each instruction is a line "address: bytes<TAB>mnemonic operands"; the bytes begin with its prefixes.
x87=$(awk -F'\t' 'NF >= 3 {
    n = split($2, byte, " ")
    i = 1
    while (i <= n && byte[i] ~ /^(66|67|26|2e|36|3e|64|65|f0|f2|f3)$/) i++
    if (byte[i] ~ /^(d[89a-f]|9b)$/) print
  }' <<<"$listing")
instructions=$(awk -F'\t' 'NF >= 3' <<<"$listing" | wc -l)
# The start code's first bytes and a disassembly of the whole section, so that an empty listing passes nothing.
grep -q '^ *100:' <<<"$listing" || fail "the disassembly does not begin at the program's first byte"
((instructions >= text_size / 8)) || fail "only $instructions instructions in $text_size bytes of code"
[ -z "$x87" ] || fail "KORVANE2.COM's code holds x87 instructions:"$'\n'"$x87"
