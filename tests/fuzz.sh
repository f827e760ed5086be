#!/usr/bin/env bash
# Builds the conversions' fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# it from the seed corpus for the given number of seconds (default 60) on the given number of workers (default
# 1). New inputs found go to build/fuzz/corpus, not into the seeds. Exits non-zero on any finding.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
seconds=${1:-60}
workers=${2:-1}
out="$top/build/fuzz"
mkdir -p "$out/corpus" "$out/findings"
clang++ -std=c++20 -g -O1 -Wall -Wextra -Werror -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$top" -I"$here" "$here/fuzz_conversions.cpp" "$top/console_scan.cpp" "$top/console_format.cpp" \
  -o "$out/fuzz_conversions"
cd "$out"
if [ "$workers" -gt 1 ]; then
  mode=(-fork="$workers")
else
  mode=()
fi
./fuzz_conversions "${mode[@]}" -max_total_time="$seconds" -print_final_stats=1 -max_len=512 -timeout=10 \
  -artifact_prefix="$out/findings/" corpus "$here/fuzz_seeds"
