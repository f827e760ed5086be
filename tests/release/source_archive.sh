#!/usr/bin/env bash
# Makes the source archive, checks that it holds exactly the files git tracks (when the sources are a git
# checkout), whatever else lies in the checkout, unpacks it into a scratch folder, and there builds the program
# with the README's first command and runs it through a short piped dialogue.
#
# Usage: source_archive.sh BUILD_FOLDER SOURCE_FOLDER
source "$(dirname "$0")/release_test.sh"
build=$1
source=$2

# Files that git does not track, as an IDE or a developer leaves them in a checkout, must stay out of it.
# Every build folder of the checkout makes its archive from it, and another's test may be making one at the same
# time (two suites run side by side): each holds the checkout alone, its strays in it, until its archive is made.
stray=()
if [ -e "$source/.git" ]; then
  exec 9>"$(git -C "$source" rev-parse --absolute-git-dir)/korvane2-source-archive.lock"
  flock -w 300 9 || fail "another test held the checkout for 300 s"
  stray=("$source/.stray-notes-$$.txt" "$source/.stray-ide-$$")
  trap 'rm -rf "$scratch" "${stray[@]}"' EXIT
  echo "notes" >"${stray[0]}"
  mkdir "${stray[1]}" && echo "settings" >"${stray[1]}/workspace.xml"
fi
(cd "$build" && cpack --config CPackSourceConfig.cmake -G TGZ -B "$scratch/archive" >/dev/null)
rm -rf "${stray[@]}"
exec 9>&-
archive=$(ls "$scratch"/archive/korvane2-*.tar.gz)
top=$(basename "$archive" .tar.gz)
[[ "$top" =~ ^korvane2-[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "archive name: $top"

tar -tzf "$archive" | { grep -v '/$' || true; } | sed "s|^$top/||" | sort >"$scratch/held"
[ -s "$scratch/held" ] || fail "the source archive holds no file"
if [ -e "$source/.git" ]; then
  git -C "$source" ls-files | sort >"$scratch/tracked"
  diff "$scratch/tracked" "$scratch/held" >"$scratch/difference" ||
    fail "the archive holds other files than git tracks (< tracked only, > archive only):
$(cat "$scratch/difference")"
fi

tar -xzf "$archive" -C "$scratch"
cd "$scratch/$top"
cmake --preset program >/dev/null && cmake --build --preset program >/dev/null || fail "the program preset failed"
expect_dialogue_answered "the program built from the archive" build/program/korvane2
echo "$(wc -l <"$scratch/held") files in $top.tar.gz; built and run from it"
