#!/usr/bin/env bash
# Installs what the test suite needs and this machine lacks (Debian packages), then builds and runs the whole
# suite twice: optimised as released, and under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev libvterm-dev valgrind clang
          libclang-rt-14-dev groff-base man-db dpkg-dev file)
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

cmake --workflow --preset release
cmake --workflow --preset sanitize
