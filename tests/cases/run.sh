#!/usr/bin/env bash
# Runs the end-to-end cases against one build's programs and says which differ from their
# expectations. Each case is a folder (see README.md beside this file): what the working
# folder holds before the run, how the program is started, and the exact console, exit
# status and files afterwards.
#   run.sh [--jobs N] [--suffix .exe] [--set NAME]... [--only PATTERN]... [--timeout SECONDS]
#          [--shard K/N] [--places FILE] [--keep-failed] [--list] BIN_DIR [PREFIX...]
#   run.sh --check-places FILE...
#   run.sh --update [--set NAME]... --only PATTERN... [--jobs N] [--suffix .exe] BIN_DIR [PREFIX...]
# BIN_DIR holds the programs (gridgen, gridcount, and hold_file for the windows set); PREFIX
# is the command that runs them here (nothing, wine, qemu-aarch64 -L ...); SUFFIX is the
# programs' file name ending, which the failure report's module name carries too. Each
# --set names a folder of cases beside this file; "all" alone when none is named. --only
# runs just the cases whose name, or set/name, matches one of the glob patterns given.
# A case that has not ended after --timeout seconds is stopped and fails by name.
# --keep-failed keeps each failed case's folder and says where. --shard K/N runs the K-th of
# N shares of the cases (every N-th, from the K-th on), so that CTest can run the shares side
# by side; --places FILE writes there the place each run's report names, and --check-places
# checks the places of several such files against each other, as one run checks its own.
# --list prints the cases that the options select, as set/name one a line, and runs none.
# --update rewrites the expected status, console and files of the cases that --only names
# from a run of the programs, then runs those cases again as a check, so that an output
# changed on purpose is one command and a diff to review; it takes no control.
set -euo pipefail
cases_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self=$cases_root/run.sh

usage="usage: run.sh [--jobs N] [--suffix .exe] [--set NAME]... [--only PATTERN]... [--timeout SECONDS] [--shard K/N] [--places FILE] [--keep-failed] [--list] [--update] BIN_DIR [PREFIX...] | --check-places FILE..."
jobs=4
suffix=
sets=()
patterns=()
limit=
keep_failed=
shard=
places_file=
check_places=
list=
one_case=()
update=
given=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --suffix) suffix=$2; shift 2 ;;
    --set) sets+=("$2"); shift 2 ;;
    --only) patterns+=("$2"); shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --keep-failed) keep_failed=1; shift ;;
    --shard) shard=$2; shift 2 ;;
    --places) places_file=$2; shift 2 ;;
    --check-places) check_places=1; shift ;;
    --list) list=1; shift ;;
    --update) update=1; shift ;;
    # Internal: run.sh starts itself this way to run one case under a time limit.
    --one-case) one_case=("$2" "$3"); shift 3 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
[[ -z $shard || $shard =~ ^[1-9][0-9]*/[1-9][0-9]*$ && ${shard%/*} -le ${shard#*/} ]] ||
  { echo "--shard takes K/N, 1 <= K <= N" >&2; exit 2; }
[[ ${limit:-1} =~ ^[1-9][0-9]*$ ]] || { echo "--timeout takes a whole number of seconds" >&2; exit 2; }
[ ${#sets[@]} -gt 0 ] || sets=(all)
# A rewrite is a diff to review: of the cases named, never of all of them unasked, never of a
# control (each is wrong on purpose), never of one share of them.
if [ -n "$update" ] && [ ${#one_case[@]} = 0 ]; then
  [ ${#patterns[@]} -gt 0 ] ||
    { echo "--update rewrites only the cases --only names (--only '*' names every case of a set)" >&2; exit 2; }
  for set in "${sets[@]}"; do
    [ "$set" != controls ] || { echo "--update does not rewrite controls: each is wrong on purpose" >&2; exit 2; }
  done
  [ -z "$shard$places_file$check_places" ] || { echo "--update takes neither --shard, --places nor --check-places" >&2; exit 2; }
fi

# One check names one place, in every run of every case that fails it, and no two checks share
# one place of one program. note_place CHECK PROGRAM PLACE prints how this place breaks that
# against the places noted before, one line each, and notes it. A place is an offset in the
# program that names it: the two programs may share one.
declare -A place_of_check check_at_place
note_place() {
  local check=$1 at="$2 $3" place=$3
  [ "${place_of_check[$check]:-$place}" = "$place" ] ||
    echo "check '$check' names $place here, ${place_of_check[$check]} elsewhere"
  [ "${check_at_place[$at]:-$check}" = "$check" ] ||
    echo "place $at is named by check '$check' and by '${check_at_place[$at]}'"
  place_of_check[$check]=${place_of_check[$check]:-$place}
  check_at_place[$at]=${check_at_place[$at]:-$check}
}

# The places that several runs wrote (--places), each line "case<TAB>check<TAB>program<TAB>place".
if [ -n "$check_places" ]; then
  failed=0 noted=0
  said=$(mktemp)
  trap 'rm -f "$said"' EXIT
  for file in "$@"; do
    [ -f "$file" ] || { echo "FAIL: no places file $file"; failed=$((failed + 1)); continue; }
    while IFS=$'\t' read -r name check program place; do
      note_place "$check" "$program" "$place" >"$said"
      noted=$((noted + 1))
      if [ -s "$said" ]; then
        echo "FAIL: $name"
        sed 's/^/  /' "$said"
        failed=$((failed + 1))
      fi
    done <"$file"
  done
  echo "$noted places from $# files: $((noted - failed)) passed, $failed failed"
  [ "$failed" = 0 ]
  exit
fi

bin=$(cd "$1" && pwd)
shift
prefix=("$@")
# Through a prefix (an emulator, Wine) the programs start and run several times slower: the
# count of the generated file under qemu without vector kernels takes minutes.
if [ -z "$limit" ]; then
  if [ ${#prefix[@]} -gt 0 ]; then limit=600; else limit=60; fi
fi


# A folder whose path is longer than MAX_PATH (260) on Windows, for "from deep".
deep_folder=$(printf 'a%.0s' {1..120})/$(printf 'b%.0s' {1..120})/$(printf 'c%.0s' {1..60})

# A message of several lines as a case's log holds it: its first line says what differs, the
# lines after it, indented, show it, so that each line that is not indented is one difference.
logged() { sed '2,$s/^/  /'; }

# The report's place differs between builds, and its module name carries the suffix: both
# are masked, so that one expectation serves every build. A report that names another
# module, or a place not of 8 upper-case hexadecimal digits, stays as it is and differs.
mask() {
  LC_ALL=C sed -E "s/ in module (gridgen|gridcount)${suffix//./\\.} at [0-9A-F]{8}\\.\$/ in module \\1 at PLACE./" "$1"
}

# shown CASE FILE: the console's bytes as the program wrote them. A terminal's own control
# sequences (Wine's console hides and shows the cursor around each write) are left out.
shown() {
  if [ "$(setting "$1" console)" = terminal ]; then
    LC_ALL=C sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$2"
  else
    cat "$2"
  fi
}

# The place a report names, or nothing.
place_of() { LC_ALL=C sed -nE 's/^Exception .* in module .* at ([0-9A-F]{8})\.$/\1/p' "$1" | head -1; }

# tested NAME: runs program NAME of the build in the working folder, for setup scripts.
tested_prefix=${prefix[*]}
tested() { $tested_prefix "$bin/$1$suffix"; }
export -f tested
export bin suffix tested_prefix

# setting CASE KEY [DEFAULT]: the value of KEY in the case file, or DEFAULT.
setting() { sed -nE "s/^$2[[:space:]]+//p" "$1/case" | head -1 | grep . || echo "${3:-}"; }

# wait_for CASE FILE WANT SECONDS: whether the console in FILE shows exactly the bytes of
# the file WANT in time.
wait_for() {
  local dir=$1 file=$2 want=$3 tries=$(($4 * 10))
  while [ $tries -gt 0 ]; do
    cmp -s <(shown "$dir" "$file") "$want" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# start_holder MODE WORK OUT: another process that holds trel.inp open in WORK until it is
# stopped: hold_file as a reader that shares only reading, or as a writer that shares
# reading and writing; or gridcount itself, stopped at a console pipe that nobody reads.
# Sets holder (its process) and drain (how it is let go).
start_holder() {
  local mode=$1 work=$2 out=$3
  case $mode in
    reader | writer)
      local write=
      [ "$mode" = writer ] && write="write"
      (cd "$work" && exec "${prefix[@]}" "$bin/hold_file$suffix" trel.inp 30 $write >"$out/held" 2>/dev/null) &
      holder=$!
      for _ in $(seq 200); do grep -q held "$out/held" 2>/dev/null && return 0; sleep 0.1; done
      echo "hold_file ($mode) did not start" >>"$out/log"
      ;;
    gridcount)
      mkfifo "$out/holder-console"
      exec {drain}<>"$out/holder-console"  # so that opening it for writing does not wait
      (cd "$work" && exec "${prefix[@]}" "$bin/gridcount$suffix" >"$out/holder-console" 2>/dev/null) &
      holder=$!
      for _ in $(seq 200); do [ -e "$work/trel.sol" ] && break; sleep 0.1; done
      sleep 1  # long enough to fill the pipe
      ;;
  esac
}

stop_holder() {
  local mode=$1 out=$2
  if [ "$mode" = gridcount ]; then
    # Its console is read to the end so that it finishes; the reader is stopped once it has
    # ended, as Wine's server may keep the pipe's writing end open.
    cat "$out/holder-console" >/dev/null 2>&1 &
    local reader=$!
    exec {drain}<&-
    wait "$holder" || echo "the holding gridcount failed" >>"$out/log"
    kill "$reader" 2>/dev/null || true
  else
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
}

# run_program CASE WORK OUT COMMAND...: runs the program in WORK as the case says, its
# console in OUT/console and its exit status in OUT/status.
run_program() {
  local dir=$1 work=$2 out=$3 console
  shift 3
  console=$(setting "$dir" console pipe)
  : >"$out/console"
  case $console in
    pipe) status_of "$out" "$work" "$@" | cat >"$out/console" ;;
    closed) status_of "$out" "$work" "$@" >&- ;;
    full) status_of "$out" "$work" "$@" >/dev/full ;;
    # A pseudo-terminal in raw mode, so that its bytes arrive as written; standard error
    # stays off it, as it does for the other consoles.
    terminal)
      status_of "$out" "$work" script -qfec "stty raw -echo; exec $(printf '%q ' "$@") 2>/dev/null" /dev/null \
        >"$out/console"
      ;;
    *) echo "unknown console '$console'" >>"$out/log"; echo 99 >"$out/status" ;;
  esac
}

# status_of OUT WORK COMMAND...: runs COMMAND in WORK, standard error dropped, and leaves its
# exit status in OUT/status.
status_of() {
  local out=$1 work=$2 status=0
  shift 2
  (cd "$work" && exec "$@" 2>/dev/null) || status=$?
  echo "$status" >"$out/status"
}

# run_fed CASE WORK OUT COMMAND...: as run_program, with trel.inp a pipe that gets feed/1,
# then, once the console shows exactly expected/console.early and nothing more, feed/2.
run_fed() {
  local dir=$1 work=$2 out=$3
  shift 3
  mkfifo "$work/trel.inp"
  { cat "$dir/feed/1"; while [ ! -e "$out/go" ]; do sleep 0.1; done; cat "$dir/feed/2"; } >"$work/trel.inp" &
  local feeder=$!
  run_program "$dir" "$work" "$out" "$@" &
  local program=$!
  if wait_for "$dir" "$out/console" "$dir/expected/console.early" 20; then
    sleep 1
    cmp -s <(shown "$dir" "$out/console") "$dir/expected/console.early" ||
      echo "more than the early console arrived before the rest of the input" >>"$out/log"
  else
    echo "the early console did not arrive: $(od -c "$out/console" 2>/dev/null | head -5)" | logged >>"$out/log"
  fi
  touch "$out/go"
  wait "$program" || true
  wait "$feeder" 2>/dev/null || true
  rm -f "$work/trel.inp"
}

digest() { sha256sum <"$1" | cut -d' ' -f1; }

# check_files CASE WORK OUT: the working folder holds exactly what expected/files/ says:
# NAME its bytes, NAME.unchanged a file as it was before the run (OUT/before holds their
# digests), NAME.sha256 a file of that digest, NAME.folder a folder, NAME.link a symbolic
# link to the path that the file holds.
check_files() {
  local dir=$1 work=$2 out=$3 expected=$1/expected/files entry name
  for entry in "$work"/* "$work"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    if [ -f "$expected/$name.link" ]; then
      [ -L "$entry" ] && [ "$(readlink "$entry")" = "$(cat "$expected/$name.link")" ] ||
        echo "$name: no longer the link it was" >>"$out/log"
    elif [ -L "$entry" ]; then
      echo "$name: a link that should not be there" >>"$out/log"
    elif [ -d "$entry" ]; then
      [ -e "$expected/$name.folder" ] || echo "$name: a folder that should not be there" >>"$out/log"
    elif [ -f "$expected/$name.unchanged" ]; then
      grep -qxF "$(digest "$entry")  $name" "$out/before" || echo "$name changed" >>"$out/log"
    elif [ -f "$expected/$name.sha256" ]; then
      [ "$(digest "$entry")" = "$(cat "$expected/$name.sha256")" ] ||
        echo "$name: $(stat -c %s "$entry") bytes of another digest" >>"$out/log"
    elif [ -f "$expected/$name" ]; then
      cmp -s "$entry" "$expected/$name" ||
        echo "$name differs: $(cmp "$entry" "$expected/$name" 2>&1 | head -1)" >>"$out/log"
    else
      echo "$name: a file that should not be there" >>"$out/log"
    fi
  done
  for entry in "$expected"/*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    name=${name%.sha256}
    name=${name%.unchanged}
    name=${name%.folder}
    name=${name%.link}
    [ -e "$work/$name" ] || [ -L "$work/$name" ] || echo "$name is missing" >>"$out/log"
  done
}

# expect_from_run CASE WORK OUT: the case's expectations as this run leaves them, in
# OUT/expected.new: its status, its console as compared, and each entry of the working folder
# in the form the case gave it where that form still holds: a file unchanged since before
# the run as NAME.unchanged, a file kept by its digest as NAME.sha256, else its bytes. An
# entry new to the case takes .unchanged if the run left it as it was, its digest from
# 64 KiB on, else its bytes; a folder and a link take .folder and .link (a link's file stays
# as it was while it names the same path).
expect_from_run() {
  local dir=$1 work=$2 out=$3 old=$1/expected/files new=$3/expected.new entry name
  mkdir -p "$new/files"
  cp "$out/status" "$new/status"
  cp "$out/console.masked" "$new/console"
  for entry in "$work"/* "$work"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    if [ -L "$entry" ] && [ -f "$old/$name.link" ] && [ "$(readlink "$entry")" = "$(cat "$old/$name.link")" ]; then
      cp "$old/$name.link" "$new/files/"
    elif [ -L "$entry" ]; then
      readlink "$entry" >"$new/files/$name.link"
    elif [ -d "$entry" ]; then
      : >"$new/files/$name.folder"
    elif grep -qxF "$(digest "$entry")  $name" "$out/before" &&
      { [ -f "$old/$name.unchanged" ] || { ! [ -f "$old/$name" ] && ! [ -f "$old/$name.sha256" ]; }; }; then
      : >"$new/files/$name.unchanged"
    elif [ -f "$old/$name.sha256" ] || { ! [ -f "$old/$name" ] && [ "$(stat -c %s "$entry")" -ge 65536 ]; }; then
      digest "$entry" >"$new/files/$name.sha256"
    else
      cp "$entry" "$new/files/$name"
    fi
  done
}

# install_expected CASE OUT: the expectations of expect_from_run in the case's folder, in
# place of its own.
install_expected() {
  local dir=$1 new=$2/expected.new
  rm -rf "$dir/expected/files"
  cp "$new/status" "$new/console" "$dir/expected/"
  [ -z "$(ls -A "$new/files")" ] || cp -R "$new/files" "$dir/expected/files"
}

# run_case CASE OUT: runs one case; OUT/log is left empty when it passed.
run_case() {
  local dir=$1 out=$2 work=$2/work program exe hold args
  mkdir -p "$work"
  read -ra args <<<"$(setting "$dir" arguments)"
  : >"$out/log"
  program=$(setting "$dir" program)
  [ -d "$dir/input" ] && cp -R "$dir/input/." "$work/"
  [ -f "$dir/setup" ] && (cd "$work" && bash "$dir/setup")
  for entry in "$work"/*; do
    [ -f "$entry" ] && echo "$(digest "$entry")  ${entry##*/}"
  done >"$out/before"
  exe=$bin/$program$suffix
  if [ "$(setting "$dir" from)" = deep ]; then
    mkdir -p "$out/$deep_folder"
    cp "$exe" "$out/$deep_folder/"
    exe=$out/$deep_folder/$program$suffix
  fi
  hold=$(setting "$dir" hold)
  [ -z "$hold" ] || start_holder "$hold" "$work" "$out"
  if [ -d "$dir/feed" ]; then
    run_fed "$dir" "$work" "$out" "${prefix[@]}" "$exe" "${args[@]}"
  else
    run_program "$dir" "$work" "$out" "${prefix[@]}" "$exe" "${args[@]}"
  fi
  [ -z "$hold" ] || stop_holder "$hold" "$out"
  # What went wrong in running the case, before any comparison: a run that --update must not
  # take expectations from.
  cp "$out/log" "$out/runner-log"

  [ "$(cat "$out/status")" = "$(cat "$dir/expected/status")" ] ||
    echo "exit status $(cat "$out/status"), want $(cat "$dir/expected/status")" >>"$out/log"
  shown "$dir" "$out/console" >"$out/console.shown"
  mask "$out/console.shown" >"$out/console.masked"
  cmp -s "$out/console.masked" "$dir/expected/console" ||
    echo "console differs: $(diff <(od -c "$dir/expected/console") <(od -c "$out/console.masked") | head -6)" |
      logged >>"$out/log"
  chmod -R u+rwX "$work"
  check_files "$dir" "$work" "$out"
  place_of "$out/console" >"$out/place"
  [ -z "$update" ] || expect_from_run "$dir" "$work" "$out"
}

if [ ${#one_case[@]} -gt 0 ]; then
  run_case "${one_case[@]}"
  exit 0
fi

case_dirs=()
for set in "${sets[@]}"; do
  for dir in "$cases_root/$set"/*/; do
    dir=${dir%/}
    name=$(basename "$dir")
    if [ ${#patterns[@]} -gt 0 ]; then
      matched=
      for pattern in "${patterns[@]}"; do
        # shellcheck disable=SC2053  # the pattern is a glob
        [[ $name == $pattern || $set/$name == $pattern ]] && matched=1
      done
      [ -n "$matched" ] || continue
    fi
    case_dirs+=("$dir")
  done
done
if [ -n "$shard" ]; then
  # The cases that make or count the whole generated file first, so that the shares take
  # turns at them: under an emulator each takes as long as dozens of the others.
  heavy=() light=()
  for dir in "${case_dirs[@]}"; do
    if compgen -G "$dir/expected/files/*.sha256" >/dev/null ||
      { [ -f "$dir/setup" ] && grep -q 'tested gridgen' "$dir/setup"; }; then
      heavy+=("$dir")
    else
      light+=("$dir")
    fi
  done
  ordered=("${heavy[@]}" "${light[@]}")
  share=()
  for i in "${!ordered[@]}"; do
    [ $((i % ${shard#*/})) = $((${shard%/*} - 1)) ] && share+=("${ordered[$i]}")
  done
  case_dirs=("${share[@]}")
fi
[ ${#case_dirs[@]} -gt 0 ] || { echo "no case matches ${patterns[*]:-} in ${sets[*]}${shard:+ (share $shard)}" >&2; exit 2; }
if [ -n "$list" ]; then
  for dir in "${case_dirs[@]}"; do echo "$(basename "$(dirname "$dir")")/$(basename "$dir")"; done
  exit 0
fi

# A case that fails a check runs twice, each time in a folder of its own: the place its report
# names must not change from one run to the next (an address that moves with where the
# program was loaded would).
runs=()
for dir in "${case_dirs[@]}"; do
  runs+=("$dir|1")
  [ -n "$update" ] || [ -z "$(setting "$dir" check)" ] || runs+=("$dir|2")
done

scratch=$(mktemp -d)
trap 'chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
# An interrupt from the terminal does not reach the cases' own process groups: each case's
# timeout passes it on to its case.
stop_cases() {
  local limiter
  for limiter in "$scratch"/*/limiter; do
    [ -f "$limiter" ] && kill -TERM "$(cat "$limiter")" 2>/dev/null
  done
  wait
  exit 130
}
trap stop_cases INT TERM

# run_limited CASE OUT: runs one case in a process group of its own that is stopped whole,
# the program and any helper it started, if the case has not ended after $limit seconds.
# Standard input stays /dev/null, as for any job started in the background.
run_limited() {
  local dir=$1 out=$2 code=0
  timeout -k 5 "$limit" bash "$self" --suffix "$suffix" ${update:+--update} --one-case "$dir" "$out" "$bin" "${prefix[@]}" \
    </dev/null >"$out/trace" 2>&1 &
  echo $! >"$out/limiter"
  wait $! || code=$?
  if [ "$code" = 124 ] || [ "$code" = 137 ]; then
    echo "$limit" >"$out/timed-out"
  fi
}

# Up to $jobs runs at a time.
running=0
for run in "${runs[@]}"; do
  dir=${run%|*}
  out=$scratch/$(basename "$(dirname "$dir")")-$(basename "$dir")-${run##*|}
  mkdir -p "$out"
  run_limited "$dir" "$out" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

# --update: each case that ran takes the expectations its run left, and the cases then run
# again without --update, as a check that the new expectations hold (a place that moves, an
# output that changes from one run to the next, fails there).
if [ -n "$update" ]; then
  failed=0 updated=()
  for run in "${runs[@]}"; do
    dir=${run%|*}
    name=$(basename "$(dirname "$dir")")/$(basename "$dir")
    out=$scratch/$(basename "$(dirname "$dir")")-$(basename "$dir")-1
    if [ -f "$out/timed-out" ]; then
      echo "FAIL: $name not updated: it did not end within $(cat "$out/timed-out") seconds"
      failed=$((failed + 1))
    elif [ ! -s "$out/expected.new/status" ]; then
      echo "FAIL: $name not updated: the case did not run: $(tail -3 "$out/trace")" | logged
      failed=$((failed + 1))
    elif [ -s "$out/runner-log" ]; then
      echo "FAIL: $name not updated: $(cat "$out/runner-log")" | logged
      failed=$((failed + 1))
    else
      install_expected "$dir" "$out"
      updated+=("$dir")
    fi
  done
  echo "updated ${#updated[@]} of ${#runs[@]} cases"
  # What changed, where the cases are in a git work tree: the diff to review.
  { git -C "$cases_root" status --short --untracked-files=all -- "${updated[@]}" 2>/dev/null || true; } |
    sed 's/^/  changed: /'
  [ "$failed" = 0 ] || exit 1
  again=()
  for word in "${given[@]}"; do [ "$word" = --update ] || again+=("$word"); done
  echo "checking them:"
  exec bash "$self" "${again[@]}"
fi

[ -z "$keep_failed" ] || kept=$(mktemp -d "${TMPDIR:-/tmp}/gridtools-cases.XXXXXX")

# Every run's result, then the places: one check names one place, in every run of every case
# that fails it, and no two checks share one place of one program.
failed=0
[ -z "$places_file" ] || : >"$places_file"
for run in "${runs[@]}"; do
  dir=${run%|*}
  name=$(basename "$(dirname "$dir")")/$(basename "$dir")
  [ "${run##*|}" = 1 ] || name="$name (run ${run##*|})"
  out=$scratch/$(basename "$(dirname "$dir")")-$(basename "$dir")-${run##*|}
  touch "$out/log"
  if [ -f "$out/timed-out" ]; then
    echo "did not end within $(cat "$out/timed-out") seconds and was stopped" >>"$out/log"
  elif [ ! -s "$out/status" ]; then
    echo "the case did not run: $(tail -3 "$out/trace")" | logged >>"$out/log"
  else
    check=$(setting "$dir" check)
    place=$(cat "$out/place")
    if [ -n "$check" ]; then
      if [ -z "$place" ]; then
        echo "the report names no place" >>"$out/log"
      else
        note_place "$check" "$(setting "$dir" program)" "$place" >>"$out/log"
        [ -z "$places_file" ] ||
          printf '%s\t%s\t%s\t%s\n' "$name" "$check" "$(setting "$dir" program)" "$place" >>"$places_file"
      fi
    fi
  fi
  if [ -s "$out/log" ]; then
    echo "FAIL: $name"
    sed 's/^/  /' "$out/log"
    failed=$((failed + 1))
    if [ -n "$keep_failed" ]; then
      chmod -R u+rwX "$out" 2>/dev/null || true
      mv "$out" "$kept/"
      echo "  kept in $kept/${out##*/}"
    fi
  else
    echo "ok: $name"
  fi
done
[ -z "$keep_failed" ] || [ "$failed" != 0 ] || rmdir "$kept"
echo "${#runs[@]} runs of ${#case_dirs[@]} cases against $bin${prefix[*]:+ under ${prefix[*]}}: $((${#runs[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
