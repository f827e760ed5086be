#!/usr/bin/env bash
# Builds korvane2 and its tests for Linux on other CPUs with Debian's cross compilers, statically, and runs the
# tests under qemu-user: the workflow presets linux-TARGET, or linux-TARGET-tests for a target with a download,
# whose preset linux-TARGET builds no test (cmake/presets.py, cmake/linux-TARGET.cmake). The target
# x86_64-musl is the static program against musl, built by the download's own preset with warnings as errors and
# tested by the glibc build's tests that start the program. The targets run side by side, as many at a time as there are cores; each one's output goes to
# build/linux-TARGET.log and is shown whole when it fails. Then one line a target: passed or failed, its time,
# its tests, and what it skipped on that target and why.
#
# Usage: cross.sh [TARGET...]   (all of them by default)
set -uo pipefail
cd "$(dirname "$0")/../.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686 aarch64 s390x x86_64-musl armhf armv6 ppc64el riscv64)
mkdir -p build
cores=$(nproc)
started=$SECONDS

run_target() {
  local target=$1 log=build/linux-$1.log began=$SECONDS
  local verdict=passed
  : >"$log"
  run() { CMAKE_BUILD_PARALLEL_LEVEL=$cores CTEST_PARALLEL_LEVEL=$cores "$@" >>"$log" 2>&1; }
  case $target in
    x86_64-musl)
      run cmake --preset linux-x86_64-musl --fresh -DKORVANE2_WERROR=ON && run cmake --build --preset linux-x86_64-musl &&
        run cmake --workflow --preset linux-x86_64-musl-tests --fresh ;;
    aarch64 | armhf | armv6) run cmake --workflow --preset "linux-$target-tests" --fresh ;;
    *) run cmake --workflow --preset "linux-$target" --fresh ;;
  esac || verdict=FAILED
  local cpu
  times >"$log.times"  # not in a pipe: a subshell would count none of this shell's children
  cpu=$(tail -1 "$log.times" | awk '{ gsub("[ms]", " "); print int($1 * 60 + $2 + $3 * 60 + $4) }')
  echo "linux-$target $verdict ($((SECONDS - began)) s, $cpu s of CPU)" >>"$log"
}
export -f run_target
export cores
printf '%s\n' "${targets[@]}" | xargs -P "$cores" -I{} bash -c 'run_target {}'

failed=0
previous_skips=
for target in "${targets[@]}"; do
  log=build/linux-$target.log
  verdict=$(tail -1 "$log")
  if [[ "$verdict" != *passed* ]]; then
    failed=1
    cat "$log"
  fi
  echo "$verdict: $(grep -c 'Test *#.*Passed' "$log") tests passed, $(grep -c 'Test *#.*Skipped' "$log") skipped"
  skips=$(grep -o '[^-]*: skipped on this target: .*' "$log" | sed 's/^ */    /')
  if [ "$skips" = "$previous_skips" ]; then
    echo "    skipped: as above"
  else
    echo "$skips"
  fi
  previous_skips=$skips
done
times >build/cross.times
cpu=$(tail -1 build/cross.times | awk '{ gsub("[ms]", " "); print int($1 * 60 + $2 + $3 * 60 + $4) }')
echo "the cross builds and their tests took $((SECONDS - started)) s on $cores cores, $cpu s of CPU"
exit "$failed"
