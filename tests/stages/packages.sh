# Shared by the stages: what `cmake --install` and CPack make of a build. Source it after
# lib.sh.
#   check_packages BUILD_DIR RUNNER SUFFIX DEB_ARCH
# installs BUILD_DIR into a scratch prefix and runs the installed programs' main job there
# (through RUNNER, a command prefix, "" for none; SUFFIX ".exe" or ""), then makes the
# packages and checks that each holds both programs: a .tar.gz and a .deb for DEB_ARCH on
# Linux, a .zip when SUFFIX is ".exe".

# The generated file's size and counts, as the tests name them (trel.sol's lines, the last
# line end's LF cut off as $(cat) cuts it).
generated_constant() { sed -n "s/.*$1\(\[\]\)\? = {\?\([0-9, ]*\)}\?;.*/\2/p" "$root/tests/generated_file.h"; }
generated_size=$(generated_constant kGeneratedFileSize)
generated_counts=$(printf '%s\r\n' $(generated_constant kGeneratedCounts | tr -d ,))
readonly generated_size generated_counts

# main_job BIN RUNNER SUFFIX: gridgen and gridcount from BIN in a scratch folder.
main_job() {
  local bin=$1 runner=$2 suffix=$3 dir
  dir=$(mktemp -d)
  (cd "$dir" && $runner "$bin/gridgen$suffix" && $runner "$bin/gridcount$suffix" >/dev/null) ||
    { echo "FAIL: the programs in $bin did not finish their job"; rm -rf "$dir"; return 1; }
  local size status=0
  size=$(stat -c %s "$dir/trel.inp")
  [ "$size" = "$generated_size" ] || { echo "FAIL: $bin/gridgen wrote $size bytes"; status=1; }
  [ "$(cat "$dir/trel.sol")" = "$generated_counts" ] ||
    { echo "FAIL: $bin/gridcount wrote other counts"; status=1; }
  rm -rf "$dir"
  return $status
}

# holds_both LISTING SUFFIX: whether a package's file list names both programs in a bin/.
holds_both() {
  grep -Eq "(^|/)bin/gridgen$2\$" <<<"$1" && grep -Eq "(^|/)bin/gridcount$2\$" <<<"$1"
}

check_packages() {
  local build=$1 runner=$2 suffix=$3 arch=$4 status=0 prefix
  prefix=$(mktemp -d)
  cmake --install "$build" --prefix "$prefix" >/dev/null
  main_job "$prefix/bin" "$runner" "$suffix" || status=1
  rm -rf "$prefix"

  rm -f "$build"/gridtools-*.{tar.gz,deb,zip}
  (cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log"; echo "FAIL: cpack in $build"; return 1; }
  if [ "$suffix" = .exe ]; then
    local zip
    zip=$(ls "$build"/gridtools-*.zip)
    holds_both "$(unzip -Z1 "$zip")" .exe || { echo "FAIL: $zip lacks a program"; status=1; }
  else
    local tgz deb
    tgz=$(ls "$build"/gridtools-*.tar.gz)
    deb=$(ls "$build"/gridtools-*.deb)
    holds_both "$(tar tzf "$tgz")" "" || { echo "FAIL: $tgz lacks a program"; status=1; }
    holds_both "$(dpkg-deb -c "$deb" | awk '{ print $NF }')" "" || { echo "FAIL: $deb lacks a program"; status=1; }
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
      { echo "FAIL: $deb is for $(dpkg-deb -f "$deb" Architecture), not $arch"; status=1; }
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || { echo "FAIL: $deb has no Maintainer"; status=1; }
  fi
  [ "$status" = 0 ] && echo "ok: install and packages of $build ($(cd "$build" && ls gridtools-*.{tar.gz,deb,zip} 2>/dev/null | xargs))"
  return $status
}
