#!/usr/bin/env bash
# Installs what the test suite needs and this machine lacks (Debian packages), then builds and runs the whole
# suite with both compilers, so that neither can rot: optimised by g++ as released, optimised by clang (with the
# fuzzer, which only clang has), and under AddressSanitizer and UndefinedBehaviorSanitizer by clang and by g++;
# then the Windows console version, cross-compiled by MinGW-w64, under Wine, and the MS-DOS version in DOSBox;
# then Linux on other CPUs, cross-compiled by Debian's compilers, under qemu, and the static program against musl;
# and the web page, compiled to WebAssembly by emscripten, under node and in headless chromium (npm installs its
# terminal, pinned by web/package-lock.json, into the build folder; node and npm must be on the machine already).
# Every preset here is a test preset, which requires every part: a missing dependency stops the run instead of
# skipping tests. (The presets that build a download, windows, dos, web and linux-ARCH, build no test.)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev libvterm-dev valgrind clang
          libclang-rt-14-dev groff-base man-db dpkg-dev file lintian git
          g++-mingw-w64-x86-64-posix wine64 wine
          g++-i686-linux-gnu dosbox qemu-user-static
          emscripten esbuild chromium python3-websocket
          g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-arm-linux-gnueabi g++-powerpc64le-linux-gnu g++-s390x-linux-gnu
          g++-riscv64-linux-gnu musl-tools)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each suite runs to its end even when one before it failed; the last line sums them all up.
summary=()
failed=0
suite() {
  local name=$1 started=$SECONDS
  shift
  if "$@"; then
    summary+=("$name passed ($((SECONDS - started)) s)")
  else
    summary+=("$name FAILED ($((SECONDS - started)) s)")
    failed=1
  fi
}

for preset in release release-clang sanitize sanitize-gcc; do
  suite "$preset" cmake --workflow --preset "$preset"
done
# The Windows console version, cross-compiled by MinGW-w64 and tested under Wine.
suite windows tests/windows/windows.sh
# The MS-DOS version, KORVANE2.COM, cross-compiled by clang and tested in DOSBox.
suite dos cmake --workflow --preset dos-tests
# The web page: WebAssembly by emscripten, under node and in headless chromium.
suite web cmake --workflow --preset web-tests
# Linux on other CPUs (x87, ARM, big-endian, RISC-V) under qemu, and the static program against musl.
suite cross tests/cross/cross.sh

summary_line=$(printf '%s, ' "${summary[@]}")
echo "Suites: ${summary_line%, }"
exit "$failed"
