# Shared by the stages: whether a Release build depends on where and when it is made.
# Source it after lib.sh.
#   check_reproducible [BUILD_DIR]
#   compare_debs ONE TWO   (the binary packages of two builds of the source package)
# copies the working tree (the files git tracks or would add) to a folder at another path,
# builds gridgen and gridcount and their packages there, some time after BUILD_DIR's (a
# Release build of the tree in place, whatever else it builds: its packages are made again
# here), and compares the programs and the packages byte for byte (compare_builds). Without
# BUILD_DIR a second copy at yet another path is built first. Each side makes its packages
# under umask 022, as dpkg-buildpackage does: the .deb's outer archive records the modes of the
# three members CPack writes for it, which follow the umask (the modes inside the packages do
# not; the package check makes them under umask 077).

check_reproducible() {
  local work status=0 copy one=${1:-}
  work=$(mktemp -d)
  local copies=("$work/one/gridtools" "$work/two/a/longer/path/src")
  [ -z "$one" ] || copies=("${copies[1]}")
  for copy in "${copies[@]}"; do
    copy_work_tree "$copy"
    (umask 0022 &&
      cmake -S "$copy" -B "$copy/build" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF >/dev/null &&
      cmake --build "$copy/build" -j 4 --target gridgen gridcount >/dev/null &&
      cd "$copy/build" && cpack >cpack.log 2>&1) ||
      { echo "FAIL: the build in $copy"; rm -rf "$work"; return 1; }
  done
  if [ -n "$one" ]; then
    (umask 0022 && cd "$one" && cpack >cpack.log 2>&1) ||
      { cat "$one/cpack.log"; echo "FAIL: cpack in $one"; rm -rf "$work"; return 1; }
  else
    one=${copies[0]}/build
  fi
  compare_builds "$one" "${copies[-1]}/build" || status=1
  [ "$status" = 0 ] &&
    echo "ok: two builds from different folders give the same $(build_outputs "$one" | xargs)"
  rm -rf "$work"
  return $status
}

# build_outputs BUILD_DIR: the names of the programs and the packages a build made, one a line.
build_outputs() {
  local file
  for file in "$1"/{gridgen,gridcount,gridtools[-_]*.{tar.gz,deb}}; do
    basename "$file"
  done
}

# compare_builds ONE TWO: whether each program and package of the build ONE has the same bytes
# as the one of its name in the build TWO; names each that differs.
compare_builds() {
  local one=$1 two=$2 file status=0
  while read -r file; do
    cmp "$one/$file" "$two/$file" || { echo "FAIL: $file differs between the two builds"; status=1; }
  done < <(build_outputs "$one")
  return $status
}

# compare_debs ONE TWO: whether each binary package in the folder ONE (which holds at least
# one) has the same bytes as the one of its name in the folder TWO; names each that differs.
compare_debs() {
  local one=$1 two=$2 built status=0
  ls "$one"/*.deb >/dev/null 2>&1 || { echo "FAIL: no binary package in $one"; return 1; }
  for built in "$one"/*.deb; do
    if cmp -s "$built" "$two/$(basename "$built")"; then
      echo "ok: $(basename "$built") has the same bytes from both builds"
    else
      echo "FAIL: $(basename "$built") differs between two builds"
      status=1
    fi
  done
  return $status
}
