# Shared by the stages that prove another platform's programs against the x86-64 Linux ones:
# small test files (odd and malformed ones among them), and a side-by-side run that compares
# exit status, console bytes and files. Source it after lib.sh, with
#   linux       the folder of the native programs,
#   other_run   a shell function that runs the other platform's PROGRAM in the working folder,
#   work        a scratch folder.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The report names the program and a place in it, which differ between two builds.
mask() { LC_ALL=C sed -E 's/ in module (gridgen|gridcount)(\.exe)? at [0-9A-F]{8}\./ in module \1 at PLACE./' "$1"; }

# run_both PROGRAM NAME SETUP: runs the Linux and the other PROGRAM in two fresh folders
# prepared by the shell function SETUP, and compares exit status, console bytes and files.
run_both() {
  local program=$1 name=$2 setup=$3 dir status before=$failures
  for side in linux other; do
    dir=$work/$name/$side
    mkdir -p "$dir"
    (cd "$dir" && "$setup")
    set +e
    if [ "$side" = linux ]; then
      (cd "$dir" && "$linux/$program" >../$side.out 2>/dev/null)
    else
      (cd "$dir" && other_run "$program" >../$side.out 2>/dev/null)
    fi
    status=$?
    set -e
    echo "$status" >"$work/$name/$side.status"
  done
  local a=$work/$name/linux b=$work/$name/other
  cmp -s "$a.status" "$b.status" || fail "$name: exit status $(cat "$a.status") on Linux, $(cat "$b.status") on the other"
  cmp -s <(mask "$a.out") <(mask "$b.out") || fail "$name: console bytes differ"
  for file in trel.inp trel.sol; do
    if [ -d "$a/$file" ] || [ -d "$b/$file" ]; then
      { [ -d "$a/$file" ] && [ -d "$b/$file" ]; } || fail "$name: $file is a folder on one side only"
    elif [ -e "$a/$file" ] || [ -e "$b/$file" ]; then
      cmp -s "$a/$file" "$b/$file" || fail "$name: $file differs"
    fi
  done
  [ "$failures" = "$before" ] && echo "ok: $program, $name (status $(cat "$a.status"))"
  return 0
}

# Test files, each made in the working folder by a shell function.
crlf() { printf '%s\r\n' "$@"; }
generated() { "$linux/gridgen"; }
nothing() { :; }
fixed_cases() { crlf "1 1 1 1" 33 33 "2 2 3 4" "1 2" "2 1" "1 2 2" "1 2 1" "2 1 2" "1 2 1" "0 0 0 0" >trel.inp; }
progress_and_echoes() {
  { crlf "1 1 1 25" 1; for _ in $(seq 25); do crlf 1; done; crlf "0 3 4 2" "" "" "" "1 2 3 4" "5 6 7 8" "1 -1 123456 1" 5; } >trel.inp
}
bad_token() { crlf "1 1 2 1" 1 "1 1.0" >trel.inp; }
missing_input_old_solution() { crlf old >trel.sol; }
solution_is_a_folder() { fixed_cases; mkdir trel.sol; }
input_is_a_folder() { mkdir trel.inp; }
cut_short() { crlf "2 2 3 3" "1 2" "2 1" "1 2 1" >trel.inp; }
beyond_storage() { { crlf "152 1 1 1"; printf '1 %.0s' $(seq 152); crlf; } >trel.inp; }
old_longer_file() { head -c 30000000 /dev/zero | tr '\0' x >trel.inp; }
# Values past a byte, hexadecimal and signed tokens, lone CR line ends, an end-of-text byte.
odd_tokens() {
  { crlf "3 1 5 2" "\$1FF 0x2c -1" "255 44 255 44 255" "x1ff 300 +255 0044 00255";
    printf '2 1 4 1\r1 2 9 9\r1 2 1 2\r'; crlf "1 1 1 1" 7; printf '7\r\n\x1a1 1 1 1\r\n'; } >trel.inp
}
# A 64 x 3 Pattern of a few values tiled in a 300 x 70 Image with flipped cells, so that the
# vector kernels' partial vectors and blocks at the right and the bottom all take part.
tiled() {
  awk 'BEGIN {
    printf "64 3 300 70\r\n";
    for (i = 0; i < 3; i++) { for (j = 0; j < 64; j++) printf "%d ", (i * 7 + j) % 3; printf "\r\n" }
    for (r = 0; r < 70; r++) {
      for (c = 0; c < 300; c++) printf "%d ", ((r % 3) * 7 + c) % 3 + ((r * 31 + c * 17) % 997 == 0);
      printf "\r\n";
    }
    printf "0 0 0 0\r\n" }' >trel.inp
}

# Runs gridgen and gridcount on all of the above on both sides.
compare_all() {
  run_both gridgen "generated file" old_longer_file
  run_both gridgen "test file is a folder" input_is_a_folder
  run_both gridcount "generated file" generated
  run_both gridcount "the two fixed cases" fixed_cases
  run_both gridcount "progress lines and echoes" progress_and_echoes
  run_both gridcount "a bad token" bad_token
  run_both gridcount "a missing trel.inp" missing_input_old_solution
  run_both gridcount "trel.sol is a folder" solution_is_a_folder
  run_both gridcount "trel.inp is a folder" input_is_a_folder
  run_both gridcount "a file cut short" cut_short
  run_both gridcount "a Pattern wider than the storage" beyond_storage
  run_both gridcount "odd tokens and line ends" odd_tokens
  run_both gridcount "a tiled Image with flips" tiled
}
