#!/usr/bin/env bash
# Installs the built program into a staging folder, builds the Debian package, checks its metadata and that
# lintian finds no error and no warning in it, builds it again from a fresh build folder and compares the two
# byte for byte, unpacks it into a scratch root and runs the installed program through a short piped dialogue.
#
# Usage: package.sh BUILD_FOLDER SOURCE_FOLDER
source "$(dirname "$0")/release_test.sh"
build=$1
source=$2

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/korvane2 >/dev/null
stage=$scratch/stage/opt/korvane2
[ -x "$stage/bin/korvane2" ] || fail "cmake --install put no program under bin/"
[ -f "$stage/share/man/man1/korvane2.1.gz" ] || fail "cmake --install put no compressed manual page"
[ -f "$stage/share/doc/korvane2/copyright" ] || fail "cmake --install put no copyright file"

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/korvane2_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvane2 ] || fail "Package: $(field Package)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Depends)" == *libc6* ]] || fail "Depends: $(field Depends)"
[[ "$(field Depends)" != *libstdc++* ]] || fail "needs the C++ library: $(field Depends)"
[[ "$(field Maintainer)" == *@* && "$(field Maintainer)" != *localhost* ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no description"
[ "$(dpkg --print-architecture)" = "$(field Architecture)" ] || fail "Architecture: $(field Architecture)"

# Errors and warnings fail; informational tags are listed and justified in doc/DEVELOPING.md.
tags=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$tags" ] || fail "lintian: $tags"

# The same package again, by the same compilers, from a build folder of its own, at another time: the same bytes.
# That folder is configured with the tests and left unbuilt: cpack builds what it packs, and none of the tests.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cmake -S "$source" -B "$scratch/again" -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DKORVANE2_TESTS=ON \
  -DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" >/dev/null
[ -f "$scratch/again/tests/CTestTestfile.cmake" ] || fail "the second build folder has no tests to leave unbuilt"
(cd "$scratch/again" && cpack -G DEB -B "$scratch/package-again" >/dev/null)
cmp "$deb" "$scratch"/package-again/korvane2_*.deb || fail "two builds of the package differ"
built=$(cd "$scratch/again" && find . -path ./_CPack_Packages -prune -o -type f -perm -u+x -newer CMakeCache.txt -print |
        grep -v '/CMakeFiles/' || true)
[ "$built" = "./korvane2" ] || fail "cpack built more than the program it packs: $built"

dpkg -x "$deb" "$scratch/root"
root=$scratch/root/usr/share
[ -f "$root/man/man1/korvane2.1.gz" ] || fail "the package holds no compressed manual page"
[ -f "$root/doc/korvane2/changelog.gz" ] || fail "the package holds no changelog"
grep -q '^License: Expat$' "$root/doc/korvane2/copyright" || fail "the copyright file names no licence"
zcat "$root/doc/korvane2/changelog.gz" | head -1 | grep -q "^korvane2 ($(field Version)) " ||
  fail "the changelog does not start with this version"
# Its entries fit 80 columns; the sign-off lines are Debian's own layout (maintainer, address, date) and longer.
zcat "$root/doc/korvane2/changelog.gz" | grep -v '^ -- ' | expect_within_79_columns "the changelog"
# The web page's word erase is Ctrl+Backspace: the browser keeps Ctrl-W for itself.
! zcat "$root/doc/korvane2/changelog.gz" | grep -q 'Ctrl-U and Ctrl-W' || fail "the changelog offers Ctrl-W for the page"
expect_dialogue_answered "the installed program" "$scratch/root/usr/bin/korvane2"
echo "installed, packaged ($(field Depends)), lintian-clean, reproducible and run"
