#!/usr/bin/env bash
# Installs the built program into a staging folder, builds the Debian package, checks its metadata, unpacks it
# into a scratch root and runs the installed program through a short piped dialogue.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/korvane2 >/dev/null
[ -x "$scratch/stage/opt/korvane2/bin/korvane2" ] || fail "cmake --install put no program under bin/"
[ -f "$scratch/stage/opt/korvane2/share/man/man1/korvane2.1" ] || fail "cmake --install put no manual page"

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/korvane2_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvane2 ] || fail "Package: $(field Package)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Depends)" == *libc6* ]] || fail "Depends: $(field Depends)"
[[ "$(field Depends)" != *libstdc++* ]] || fail "needs the C++ library: $(field Depends)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description"
[ "$(dpkg --print-architecture)" = "$(field Architecture)" ] || fail "Architecture: $(field Architecture)"

dpkg -x "$deb" "$scratch/root"
[ -f "$scratch/root/usr/share/man/man1/korvane2.1" ] || fail "the package holds no manual page"
out=$(printf '112.345b\nq\n' | "$scratch/root/usr/bin/korvane2")
[[ "$out" == *"       At Bristol, at 112.345 mph, the time in seconds = 17.987"* ]] || fail "installed program: $out"
[[ "$out" == *KORVANE2* ]] || fail "installed program did not quit: $out"
echo "installed, packaged ($(field Depends)) and run"
