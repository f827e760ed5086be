#!/usr/bin/env bash
# Builds korvane2 and its tests for Linux on other CPUs with Debian's cross compilers, statically, and runs the
# tests under qemu-user: the workflow presets linux-TARGET (cmake/CrossPresets.json, cmake/linux-TARGET.cmake).
# The targets run side by side, as many at a time as there are cores (each builds and tests with that many jobs
# too); each one's output goes to build/linux-TARGET.log and is shown whole when it fails. Then one line a target:
# passed or failed, its time, and what it skipped on that target and why.
#
# Usage: cross.sh [TARGET...]   (all of them by default)
set -uo pipefail
cd "$(dirname "$0")/../.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686 aarch64 s390x armhf ppc64el riscv64)
mkdir -p build
cores=$(nproc)
started=$SECONDS

run_target() {
  local target=$1 log=build/linux-$1.log began=$SECONDS
  if CMAKE_BUILD_PARALLEL_LEVEL=$cores CTEST_PARALLEL_LEVEL=$cores cmake --workflow --preset "linux-$target" \
       --fresh >"$log" 2>&1; then
    echo "linux-$target passed ($((SECONDS - began)) s)" >>"$log"
  else
    echo "linux-$target FAILED ($((SECONDS - began)) s)" >>"$log"
  fi
}
export -f run_target
export cores
printf '%s\n' "${targets[@]}" | xargs -P "$cores" -I{} bash -c 'run_target {}'

failed=0
for target in "${targets[@]}"; do
  log=build/linux-$target.log
  verdict=$(tail -1 "$log")
  if [[ "$verdict" != *passed* ]]; then
    failed=1
    cat "$log"
  fi
  echo "$verdict; $(grep -c 'Test *#.*Passed' "$log") tests passed"
  grep -o '[^-]*: skipped on this target: .*' "$log" | sed 's/^ */    /'
done
echo "the cross builds and their tests took $((SECONDS - started)) s on $cores cores"
exit "$failed"
