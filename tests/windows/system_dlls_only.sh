#!/usr/bin/env bash
# The Windows executable imports system DLLs only: no C++ runtime, no GCC runtime.
set -euo pipefail
dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
echo "$dlls"
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | api-ms-win-crt-*.dll | ucrtbase.dll) ;;
    *) echo "not a system DLL: $dll"; exit 1 ;;
  esac
done <<<"$dlls"
