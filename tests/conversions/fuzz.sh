#!/usr/bin/env bash
# Runs the conversions' fuzzer (the fuzz_conversions target, built by clang) from the seed corpus. The corpus it
# grows and anything it finds go into OUT, which starts afresh each time, so that a run never depends on the one
# before. Exits non-zero on any finding.
#
# Usage: fuzz.sh FUZZER OUT --runs N              N inputs on one worker, with a fixed seed: the same every time
#        fuzz.sh FUZZER OUT --seconds S [WORKERS] a longer search, for hand runs
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1
out=$2
rm -rf "$out"
mkdir -p "$out/corpus" "$out/findings"
common=(-max_len=512 -timeout=10 -print_final_stats=1 -artifact_prefix="$out/findings/")
case $3 in
  --runs) mode=(-seed=1 -runs="$4") ;;
  --seconds) mode=(-max_total_time="$4" -fork="${5:-1}") ;;
  *) echo "usage: fuzz.sh FUZZER OUT --runs N | --seconds S [WORKERS]" >&2; exit 2 ;;
esac
cd "$out"
"$fuzzer" "${mode[@]}" "${common[@]}" corpus "$here/fuzz_seeds"
