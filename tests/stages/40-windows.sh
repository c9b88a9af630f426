#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64 and run under Wine in a throwaway prefix:
# the same bytes as the Linux programs (test file, solution file, console, exit status) on
# the generated file and on small fixtures, failures included; file sharing; line-by-line
# console output; and the portable unit tests, every counting kernel the CPU has among them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++ cmake make libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64 unzip
cd "$root"

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
cmake --build build-test -j --target gridgen gridcount
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
cmake --build build-win -j

linux=$root/build-test
windows=$root/build-win
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# A crash must not start Wine's debugger, which writes to the program's output.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# One server for the whole stage, so that no program waits for it to start or end.
mkdir -p "$WINEPREFIX"
wineserver -p60
echo "creating a Wine prefix"
wineboot -i >/dev/null 2>&1 || true

other_run() { wine "$windows/$1.exe"; }
source "$root/tests/stages/compare.sh"
compare_all

# With standard output closed, nothing crashes: gridgen has nothing to say and succeeds,
# gridcount cannot show its echoes and fails, and neither writes console text into a file.
for program in gridgen gridcount; do
  dir=$work/closed-$program
  mkdir -p "$dir"
  set +e
  (cd "$dir" && fixed_cases && wine "$windows/$program.exe" >&- 2>/dev/null)
  status=$?
  set -e
  want=1
  [ "$program" = gridgen ] && want=0
  [ "$status" = "$want" ] || fail "$program with standard output closed: status $status, want $want"
done
[ "$(cat "$work/closed-gridcount/trel.sol")" = "$(printf '1\r\n2\r')" ] ||
  fail "gridcount with standard output closed: trel.sol holds $(od -c "$work/closed-gridcount/trel.sol" | head -3)"
cmp -s "$work/closed-gridgen/trel.inp" "$work/generated file/other/trel.inp" ||
  fail "gridgen with standard output closed wrote another trel.inp"
[ "$failures" = 0 ] && echo "ok: standard output closed"

# The module name is the program's file name, and one failed check names the same place on
# every run.
cmp -s "$work/a bad token/other.out" <(cd "$work/a bad token/other" && wine "$windows/gridcount.exe" 2>/dev/null) ||
  fail "the same failure named different places on two runs"
place() { head -1 "$work/$1/other.out" | sed -n 's/.* at \([0-9A-F]\{8\}\)\.$/\1/p'; }
[ "$(place "a bad token")" != "$(place "a missing trel.inp")" ] ||
  fail "a bad cell token and a missing trel.inp name the same place $(place "a bad token")"
grep -q '^Exception EInOutError in module gridcount.exe at [0-9A-F]\{8\}\.$' "$work/a bad token/other.out" ||
  fail "the report does not name gridcount.exe: $(head -1 "$work/a bad token/other.out")"

# gridgen_meets_holder DIR: gridgen must fail with "I/O error 32" and leave trel.inp as it
# was while another process holds the file open without sharing writing.
gridgen_meets_holder() {
  local status
  set +e
  (cd "$1" && wine "$windows/gridgen.exe" >gen.out 2>/dev/null)
  status=$?
  set -e
  [ "$status" = 1 ] || { fail "gridgen with trel.inp held: status $status"; return; }
  cmp -s <(mask "$1/gen.out") <(printf 'Exception EInOutError in module gridgen at PLACE.\nI/O error 32.\r\n') ||
    fail "gridgen with trel.inp held: $(cat "$1/gen.out")"
  cmp -s "$1/trel.inp" "$1/before" || fail "gridgen changed a trel.inp that another process held"
}

# Held by another process: a reader that shares nothing but reading (gridcount, which
# shares reading too, still gets in), and a writer that shares reading and writing (gridgen
# must not get in either: two writers would interleave their bytes in one file).
for mode in read write; do
  share=$work/share-$mode
  mkdir -p "$share"
  (cd "$share" && fixed_cases && cp trel.inp before)
  (cd "$share" && exec wine "$windows/hold_file.exe" trel.inp 10 ${mode/read/} >held.txt 2>/dev/null) &
  holder=$!
  for _ in $(seq 100); do grep -q held "$share/held.txt" 2>/dev/null && break; sleep 0.1; done
  if grep -q held "$share/held.txt"; then
    gridgen_meets_holder "$share"
    if [ "$mode" = read ]; then
      (cd "$share" && wine "$windows/gridcount.exe" >count.out 2>/dev/null) ||
        fail "gridcount could not read a trel.inp held by a reader"
    fi
  else
    fail "hold_file ($mode) did not start"
  fi
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
done

# Held by gridcount itself: its console is a pipe that nobody reads yet, so it stops at a
# full pipe with trel.inp still open, after many cases of progress lines.
share=$work/share-gridcount
mkdir -p "$share"
(
  cd "$share"
  row_ends=$(printf '\r\n%.0s' $(seq 1501))
  for _ in $(seq 120); do printf '1 1 0 1501\r\n1\r\n%s' "$row_ends"; done >trel.inp
  cp trel.inp before
  mkfifo console
)
exec 3<>"$share/console"  # a reader, so that opening the pipe for writing does not wait
(cd "$share" && exec wine "$windows/gridcount.exe" >console 2>/dev/null) &
counter=$!
for _ in $(seq 100); do [ -e "$share/trel.sol" ] && break; sleep 0.1; done
sleep 1
gridgen_meets_holder "$share"
# The Wine server keeps its own copy of the pipe's writing end, so the reader never sees
# the end of it: it is stopped once gridcount has ended.
cat "$share/console" >/dev/null 2>&1 &
drain=$!
exec 3<&-
wait "$counter" || fail "gridcount did not finish once its console was read"
kill "$drain" 2>/dev/null || true
[ "$failures" = 0 ] && echo "ok: sharing (gridgen gets I/O error 32 from a held trel.inp; readers share)"

# Console lines reach a terminal one by one, and a pipe only when the run ends. The input is
# a pipe that holds back the last case for a few seconds.
feed() {
  printf '1 1 1 20\r\n3\r\n'
  for _ in $(seq 20); do printf '3\r\n'; done
  printf '1 1 1 1\r\n'
  sleep 3
  printf '5\r\n5\r\n'
}
# timed COMMAND: each output line with the second it arrived, as "SECONDS TEXT".
timed() { "$@" | while IFS= read -r line; do echo "$(date +%s.%N) $line"; done; }
# gap FILE: seconds between the first header echo and the terminator's echo.
gap() {
  awk '/    1    1    1    1/ && !a { a = $1 } /    0    0    0    0/ && !b { b = $1 }
       END { if (a && b) printf "%.1f", b - a; else print "none" }' "$1"
}
term=$work/term
mkdir -p "$term"
(
  cd "$term"
  mkfifo trel.inp
  feed >trel.inp &
  timed script -qfec "wine '$windows/gridcount.exe'" /dev/null >tty.txt
  mkfifo trel.inp 2>/dev/null || true
  feed >trel.inp &
  timed wine "$windows/gridcount.exe" >pipe.txt
  tty_gap=$(gap tty.txt)
  pipe_gap=$(gap pipe.txt)
  awk -v t="$tty_gap" -v p="$pipe_gap" 'BEGIN { exit !(t != "none" && p != "none" && t >= 2 && p < 1) }' ||
    { echo "FAIL: terminal gap ${tty_gap}s (want >= 2), pipe gap ${pipe_gap}s (want < 1)"; exit 1; }
  echo "ok: a terminal shows each line at once (${tty_gap}s between echoes); a pipe gets them at the end"
) || failures=$((failures + 1))

# A character device that is no console (here /dev/full) is no terminal: the console's lines
# are kept until the end, so trel.sol gets every completed case before the console fails,
# as on Linux.
for side in linux windows; do
  dir=$work/full-console-$side
  mkdir -p "$dir"
  set +e
  if [ "$side" = linux ]; then
    (cd "$dir" && fixed_cases && "$linux/gridcount" >/dev/full 2>/dev/null)
  else
    (cd "$dir" && fixed_cases && wine "$windows/gridcount.exe" >/dev/full 2>/dev/null)
  fi
  echo $? >"$dir/status"
  set -e
done
cmp -s "$work/full-console-linux/status" "$work/full-console-windows/status" ||
  fail "console on /dev/full: status $(cat "$work/full-console-linux/status") on Linux, $(cat "$work/full-console-windows/status") on Windows"
cmp -s "$work/full-console-linux/trel.sol" "$work/full-console-windows/trel.sol" ||
  fail "console on /dev/full: trel.sol differs from Linux's"
[ "$(cat "$work/full-console-windows/status")" = 1 ] || fail "console on /dev/full: a full console is no success"

# Started from a folder whose path is longer than MAX_PATH, the report still names the
# program.
deep=$work/$(printf 'a%.0s' $(seq 120))/$(printf 'b%.0s' $(seq 120))/$(printf 'c%.0s' $(seq 60))
mkdir -p "$deep"
cp "$windows/gridcount.exe" "$deep/"
(cd "$work/a bad token/other" && wine "$deep/gridcount.exe" >"$work/deep.out" 2>/dev/null) || true
grep -q '^Exception EInOutError in module gridcount.exe at [0-9A-F]\{8\}\.$' "$work/deep.out" ||
  fail "started from a ${#deep}-character path, the report says: $(head -1 "$work/deep.out")"

# The portable unit tests, each counting kernel this CPU can run among them.
ctest --test-dir build-win --output-on-failure --no-tests=error || fail "unit tests under Wine"
# The Windows build must check every kernel that its table lists on this CPU.
check_kernels "Windows under Wine" "$windows/unit_tests.exe" wine || fail "kernels under Wine"

# The installed programs and the .zip.
source "$root/tests/stages/packages.sh"
check_packages "$windows" wine .exe "" || fail "install or package of the Windows build"

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "all Windows checks passed"
