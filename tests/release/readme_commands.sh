#!/usr/bin/env bash
# Runs the README's commands as a newcomer would, in order, on a copy of the files git tracks: the first
# command (build the program and start it), then every line of the "Installing" section, with the install going
# to a scratch prefix instead of /usr/local. Then checks what each line promises: the installed program and its
# documents, the Debian package, the source archive, and that the user's build keeps warnings as warnings.
#
# Usage: readme_commands.sh SOURCE_FOLDER
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

copy=$scratch/korvane2
mkdir "$copy"
if [ -e "$source/.git" ]; then
  (cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$copy")
else
  (cd "$source" && tar -cf - --exclude=./build .) | tar -xf - -C "$copy"
fi

# The lines of the README's sh block that follows a heading, without their comments.
block_after() {
  awk -v heading="$1" '
    $0 == heading { found = 1; next }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { sub(/[ ]+#.*$/, ""); print }' "$copy/README.md"
}

first=$(sed -n '/^```sh$/{n;p;q}' "$copy/README.md")
[ "$first" = "cmake --preset program && cmake --build --preset program && build/program/korvane2" ] ||
  fail "the README's first command is now: $first"
out=$(cd "$copy" && echo 112.345b | bash -c "$first" 2>&1) || fail "the first command failed: $out"
[[ "$out" == *"       At Bristol, at 112.345 mph, the time in seconds = 17.987"* ]] || fail "the first command: $out"
grep -q '^KORVANE2_WERROR:BOOL=OFF$' "$copy/build/program/CMakeCache.txt" ||
  fail "the program preset turns warnings into errors: a newer compiler would stop a user's build"

mapfile -t lines < <(block_after "## Installing")
((${#lines[@]} >= 3)) || fail "no commands under the README's Installing heading"
prefix=$scratch/prefix
for line in "${lines[@]}"; do
  line=${line//--prefix \/usr\/local/--prefix $prefix}
  (cd "$copy" && bash -c "$line" >"$scratch/log" 2>&1) || fail "README line failed: $line
$(tail -20 "$scratch/log")"
done

for installed in bin/korvane2 share/man/man1/korvane2.1.gz share/doc/korvane2/changelog.gz \
                 share/doc/korvane2/copyright; do
  [ -s "$prefix/$installed" ] || fail "cmake --install did not install $installed"
done
[ "$(echo q | "$prefix/bin/korvane2" | tail -1)" = "                         Thank you for using KORVANE2!" ] ||
  fail "the installed program does not run"
ls "$copy"/build/program/korvane2_*.deb >/dev/null 2>&1 || fail "cpack -G DEB made no package"
ls "$copy"/build/program/korvane2-*.tar.gz >/dev/null 2>&1 || fail "cpack made no source archive"
echo "the README's first command and its ${#lines[@]} install and packaging lines work in order"
