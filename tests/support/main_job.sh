# The main job, checked in one place for every caller (the stages' package check, the x86
# models, the autopkgtest debian/tests/main-job): gridgen and gridcount from a folder of
# programs, run in an empty scratch folder, must write the file of the size
# tests/support/generated_file.txt gives and of the digest, and the trel.sol, that the
# end-to-end case generated-file expects. Plain sh, so that /bin/sh can source it too.
#   check_main_job SOURCE_ROOT BIN SUFFIX [RUNNER...]
# SOURCE_ROOT is the source tree whose expected files are read; BIN holds gridgen and
# gridcount, their names ending with SUFFIX ("" or .exe); RUNNER, if given, is the command that
# runs them here (wine, qemu-x86_64 -cpu Haswell, ...). Says "ok: ..." or "FAIL: ..." lines
# and fails on any difference.
check_main_job() {
  local source_root=$1 bin=$2 suffix=$3 dir expected size want_size digest want_digest status=0
  shift 3
  expected=$source_root/tests/cases/all/generated-file/expected/files
  want_size=$(sed -n 's/^size \([0-9][0-9]*\)$/\1/p' "$source_root/tests/support/generated_file.txt")
  want_digest=$(cat "$expected/trel.inp.sha256") || return 1
  [ -n "$want_size" ] || { echo "FAIL: $source_root/tests/support/generated_file.txt gives no size"; return 1; }
  dir=$(mktemp -d)
  if ! (cd "$dir" && "$@" "$bin/gridgen$suffix" && "$@" "$bin/gridcount$suffix" >/dev/null); then
    echo "FAIL: the programs in $bin did not finish their job${1:+ under $*}"
    rm -rf "$dir"
    return 1
  fi
  size=$(wc -c <"$dir/trel.inp" | tr -d ' ')
  digest=$(sha256sum <"$dir/trel.inp" | cut -d' ' -f1)
  if [ "$size" != "$want_size" ]; then
    echo "FAIL: $bin/gridgen$suffix wrote $size bytes, not $want_size"
    status=1
  elif [ "$digest" != "$want_digest" ]; then
    echo "FAIL: $bin/gridgen$suffix wrote a file of digest $digest, not $want_digest"
    status=1
  fi
  if ! cmp -s "$dir/trel.sol" "$expected/trel.sol"; then
    echo "FAIL: $bin/gridcount$suffix wrote other counts:"
    od -c "$dir/trel.sol" | head -n 8
    status=1
  fi
  [ "$status" != 0 ] ||
    echo "ok: the main job of $bin${1:+ under $*}: $size bytes of digest $digest, trel.sol as expected"
  rm -rf "$dir"
  return $status
}
