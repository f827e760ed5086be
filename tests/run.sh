#!/usr/bin/env bash
# Installs what the test suite needs and this machine lacks (Debian packages), then builds and runs the whole
# suite with both compilers, so that neither can rot: optimised by g++ as released, optimised by clang (with the
# fuzzer, which only clang has), and under AddressSanitizer and UndefinedBehaviorSanitizer by clang and by g++;
# then the Windows console version, cross-compiled by MinGW-w64, under Wine.
# Every preset here requires every part: a missing dependency stops the run instead of skipping tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev libvterm-dev valgrind clang
          libclang-rt-14-dev groff-base man-db dpkg-dev file lintian git
          g++-mingw-w64-x86-64-posix wine64 wine)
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

for preset in release release-clang sanitize sanitize-gcc; do
  cmake --workflow --preset "$preset"
done
# The Windows console version, cross-compiled by MinGW-w64 and tested under Wine.
tests/windows.sh
