#!/usr/bin/env bash
# Builds each download with the README's own lines, as a user who has that download's toolchain and nothing of
# the tests would: on a copy of the files git tracks, with a PATH that holds none of the test tools (DOSBox, Wine,
# qemu, chromium, valgrind), each platform's lines in order and the platforms side by side. The lines that build
# are those that start with `cmake` or `(cd build/`; the others install packages or serve the page. Then checks
# that each made the file its comment names, of the right kind, and that no configuration looked for a test tool
# or GoogleTest, or made a test.
#
# Usage: download_commands.sh SOURCE_FOLDER
source "$(dirname "$0")/release_test.sh"
source=$(cd "$1" && pwd)
copy=$scratch/korvane2
copy_sources "$source" "$copy"

# The README's headings of the downloads' sections.
sections=("## Linux and other POSIX systems" "## Windows" "## MS-DOS" "## The web page")

# Every program on the PATH but the test tools, linked into one folder: the PATH of the builds.
tools='^(dosbox|wine.*|qemu-.*|chromium.*|google-chrome.*|valgrind.*|xvfb-run|Xvfb)$'
bin=$scratch/bin
mkdir "$bin"
IFS=: read -ra folders <<<"$PATH"
declare -A linked
programs=()
for folder in "${folders[@]}"; do
  for program in "$folder"/*; do
    name=${program##*/}
    [[ -x "$program" && ! -d "$program" && -z "${linked[$name]:-}" && ! "$name" =~ $tools ]] || continue
    linked[$name]=1
    programs+=("$program")
  done
done
ln -s -t "$bin" "${programs[@]}"
for tool in dosbox wine qemu-aarch64-static chromium valgrind; do
  ! PATH=$bin command -v "$tool" >/dev/null || fail "the builds' PATH still holds $tool"
done

# Runs the build lines of one section in order, each within its deadline; its log is $scratch/NUMBER.log, and
# $scratch/NUMBER.made lists the files they name, each after the folder it was named in.
build_section() {
  local number=$1 line command folder made
  local log=$scratch/$number.log
  : >"$scratch/$number.made"
  while IFS= read -r line; do
    [[ "$line" =~ ^(cmake |\(cd\ build/) ]] || continue
    command=$(without_comments <<<"$line")
    echo "\$ $command" >>"$log"
    (cd "$copy" && PATH=$bin timeout -k 5 600 bash -c "$command") >>"$log" 2>&1 || {
      echo "README line failed: $command" >>"$log"
      return 1
    }
    folder=.
    [[ "$command" =~ ^\(cd\ ([^ ]+)\ \&\& ]] && folder=${BASH_REMATCH[1]}
    made=$(sed -nE 's/^[^#]*#[ ]+([^ :,]+).*$/\1/p' <<<"$line")
    [ -z "$made" ] || echo "$folder/$made" >>"$scratch/$number.made"
  done < <(sh_block "$copy/README.md" "${sections[$number]}")
}

started=$SECONDS
pids=()
for number in "${!sections[@]}"; do
  sh_block "$copy/README.md" "${sections[$number]}" | grep -qE '^(cmake |\(cd build/)' ||
    fail "no build line under the README's heading ${sections[$number]}"
  build_section "$number" &
  pids+=($!)
done
failed=0
for number in "${!pids[@]}"; do
  wait "${pids[$number]}" || { failed=1; echo "${sections[$number]}:"; tail -30 "$scratch/$number.log"; }
done
((failed == 0)) || fail "a README line failed (above)"
seconds=$((SECONDS - started))

# What each file is, by its name.
expect_download() {
  local path=$1 entries held
  [ -e "$path" ] || fail "no $path: the README says its line makes it"
  case $path in
    *.COM)
      (($(stat -c %s "$path") < 65280)) || fail "$path does not fit a .COM's segment" ;;
    *.exe)
      [[ "$(file -b "$path")" == "PE32+ executable (console) x86-64"* ]] || fail "$path is $(file -b "$path")" ;;
    *-dos.zip)
      entries=$(cmake -E tar tf "$path" | sort | tr '\n' ' ')
      [ "$entries" = "KORVANE2/ KORVANE2/KORVANE2.COM KORVANE2/LICENSE.TXT KORVANE2/README.TXT " ] ||
        fail "$path holds $entries" ;;
    *-win64.zip)
      entries=$(cmake -E tar tf "$path" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
      [ "$entries" = "LICENSE.txt README.txt korvane2.exe " ] || fail "$path holds $entries" ;;
    *-linux-*.tar.gz)
      local arch=${path##*-linux-}
      arch=${arch%.tar.gz}
      tar -xzf "$path" -C "$scratch"
      local program=$scratch/$(basename "$path" .tar.gz)/korvane2
      [[ "$(file -b "$program")" == *"statically linked"* ]] || fail "$path holds $(file -b "$program")"
      # A program for this machine answers here; one for another CPU would need the emulator.
      if [ "$arch" = "$(uname -m)" ]; then
        expect_dialogue_answered "the program of $path" "$program"
      fi ;;
    */web)
      held=$(cd "$path" && LC_ALL=C ls | tr '\n' ' ')
      [ "$held" = "icon-192.png icon-512.png index.html korvane2.js korvane2.wasm korvane2.webmanifest page.js \
service-worker.js xterm-LICENSE.txt xterm.css xterm.js " ] ||
        fail "$path holds $held"
      PATH=$bin expect_dialogue_answered "node $path/korvane2.js" node "$path/korvane2.js" ;;
    *) fail "the README names $path, which this test does not know" ;;
  esac
}

made=()
for number in "${!sections[@]}"; do
  mapfile -t -O "${#made[@]}" made <"$scratch/$number.made"
done
for path in "${made[@]}"; do
  expect_download "$copy/$path"
done

# The configurations of the downloads looked for no test tool and no GoogleTest, and made no test.
for cache in "$copy"/build/*/CMakeCache.txt; do
  looked=$(grep -v '^//\|^#' "$cache" | grep -iE 'dosbox|wine|qemu|chrom|valgrind|gtest|googletest|vterm' || true)
  [ -z "$looked" ] || fail "$cache: the configuration looked for a test tool: $looked"
  ! ls "$(dirname "$cache")"/CTestTestfile.cmake >/dev/null 2>&1 || fail "$(dirname "$cache") has tests"
done
echo "the README's lines made ${made[*]#./} in $seconds s, with no test tool on the PATH"
