#!/usr/bin/env bash
# Runs the README's commands as a newcomer would, in order, on a copy of the files git tracks: the first
# command (build the program and start it), then every line of the README's "Installing from the source"
# section, with the install going to a scratch prefix instead of /usr/local, then the line of the developers'
# guide's "Packaging" section. Then checks what each line promises: the installed program and its documents,
# the Debian package, the source archive, and that the user's build keeps warnings as warnings.
#
# Usage: readme_commands.sh SOURCE_FOLDER
source "$(dirname "$0")/release_test.sh"
source=$(cd "$1" && pwd)

copy=$scratch/korvane2
copy_sources "$source" "$copy"

first=$(sed -n '/^```sh$/{n;p;q}' "$copy/README.md")
[ "$first" = "cmake --preset program && cmake --build --preset program && build/program/korvane2" ] ||
  fail "the README's first command is now: $first"
# The first command builds, then starts the program: the build gets its time, the program the usual deadline.
build_command=${first% && build/program/korvane2}
(cd "$copy" && timeout -k 5 900 bash -c "$build_command" >"$scratch/log" 2>&1) ||
  fail "the first command's build failed: $(tail -20 "$scratch/log")"
(cd "$copy" && expect_dialogue_answered "the first command's program" build/program/korvane2)
grep -q '^KORVANE2_WERROR:BOOL=OFF$' "$copy/build/program/CMakeCache.txt" ||
  fail "the program preset turns warnings into errors: a newer compiler would stop a user's build"

mapfile -t lines < <(sh_block "$copy/README.md" "### Installing from the source" | without_comments)
((${#lines[@]} >= 3)) || fail "no commands under the README's heading Installing from the source"
mapfile -t packaging < <(sh_block "$copy/doc/DEVELOPING.md" "## Packaging" | without_comments)
((${#packaging[@]} >= 1)) || fail "no commands under the Packaging heading of doc/DEVELOPING.md"
lines+=("${packaging[@]}")
prefix=$scratch/prefix
for line in "${lines[@]}"; do
  line=${line//--prefix \/usr\/local/--prefix $prefix}
  (cd "$copy" && timeout -k 5 900 bash -c "$line" >"$scratch/log" 2>&1) || fail "README line failed: $line
$(tail -20 "$scratch/log")"
done

for installed in bin/korvane2 share/man/man1/korvane2.1.gz share/doc/korvane2/changelog.gz \
                 share/doc/korvane2/copyright; do
  [ -s "$prefix/$installed" ] || fail "cmake --install did not install $installed"
done
expect_dialogue_answered "the installed program" "$prefix/bin/korvane2"
ls "$copy"/build/program/korvane2_*.deb >/dev/null 2>&1 || fail "cpack -G DEB made no package"
ls "$copy"/build/program/korvane2-*.tar.gz >/dev/null 2>&1 || fail "cpack made no source archive"
echo "the README's first command and ${#lines[@]} install and packaging lines work in order"
