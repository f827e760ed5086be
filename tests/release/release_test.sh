# Sourced by the release tests: a scratch folder removed at the end, a way to fail with a message, and the run of
# a program through a short dialogue that can neither hang nor flood the test.
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

# Copies the files git tracks in a source folder (outside git, all but its build folder) into a new folder.
copy_sources() {
  local source=$1 copy=$2
  mkdir "$copy"
  if [ -e "$source/.git" ]; then
    (cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$copy")
  else
    (cd "$source" && tar -cf - --exclude=./build .) | tar -xf - -C "$copy"
  fi
}

# The lines of the first sh block under a heading of a document (before the next heading), and the same lines
# without their comments.
sh_block() {
  awk -v heading="$2" '
    $0 == heading { found = 1; next }
    found && !inside && /^#+ / { exit }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$1"
}
without_comments() { sed -E 's/[ ]+#.*$//'; }

# What a run may take, and how much of its output is kept: the dialogue below writes about 2 KB.
run_deadline_seconds=60
run_output_cap=1048576

# Runs a command (a program, or an emulator and a program) on the input "112.345b", "q" within the deadline,
# keeps at most the cap of what it writes, and fails unless it answered the line and ended with the banner.
expect_dialogue_answered() {
  local what=$1 out status=0
  shift
  out=$(printf '112.345b\nq\n' | timeout -k 5 "$run_deadline_seconds" "$@" 2>&1 | head -c "$run_output_cap") ||
    status=$?
  ((status == 0)) || fail "$what: ended with status $status (124: not within $run_deadline_seconds s; 141: wrote" \
                          "more than $run_output_cap bytes), after writing: ${out:0:300}"
  [[ "$out" == *"       At Bristol, at 112.345 mph, the time in seconds = 17.987"* ]] || fail "$what: ${out:0:4000}"
  # The banner is the last line ($(...) drops the newline after it).
  [[ "$out" == *$'\n'"                         Thank you for using KORVANE2!" ]] || fail "$what did not quit: ${out:0:4000}"
}

# Every line of a text on the standard input fits a screen of 80 columns, with the cursor after it: at most 79
# characters (CR LF line ends or not).
expect_within_79_columns() {
  local what=$1 long
  long=$(tr -d '\r' | LC_ALL=C.UTF-8 grep -nE '^.{80,}' || true)
  [ -z "$long" ] || fail "$what has lines wider than 79 columns: $long"
}

# Makes the build's zip with cpack, checks its name korvane2-VERSION-KIND.zip, and unpacks it into
# $scratch/unpacked; sets zip (its path) and version.
make_zip() {
  local kind=$1
  (cd "$build" && cpack -G ZIP -B "$scratch/package" >/dev/null)
  zip=$(ls "$scratch"/package/korvane2-*-"$kind".zip)
  [[ "$(basename "$zip")" =~ ^korvane2-([0-9]+\.[0-9]+\.[0-9]+)-$kind\.zip$ ]] || fail "archive name: $zip"
  version=${BASH_REMATCH[1]}
  mkdir "$scratch/unpacked"
  (cd "$scratch/unpacked" && cmake -E tar xf "$zip")
}

# Each file is DOS and Windows text: not empty, every line ending in CR LF.
expect_crlf_texts() {
  local text lines crlf
  for text in "$@"; do
    lines=$(wc -l <"$text")
    crlf=$(grep -c $'\r$' "$text" || true)
    [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$(basename "$text"): $crlf of $lines lines end in CR LF"
  done
}

# A download's README is its users' own: its first line names the program, the version and the platform, it
# speaks of each word given, and of none of the developers' tools.
expect_users_readme() {
  local readme=$1 title=$2 word
  shift 2
  head -1 "$readme" | grep -q "^$title" || fail "$(basename "$readme") is not the users' text"
  for word in "$@"; do
    grep -q -- "$word" "$readme" || fail "$(basename "$readme") does not mention $word"
  done
  for word in cmake apt-get dpkg benchmark ctest clang; do
    ! grep -qi -- "$word" "$readme" || fail "$(basename "$readme") speaks of $word: the developers' text"
  done
}
