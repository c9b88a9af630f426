# Shared by the stages: whether a Release build depends on where and when it is made.
# Source it after lib.sh.
#   check_reproducible
# copies the working tree (the files git tracks or would add) to two folders at different
# paths, builds gridgen and gridcount and their packages in each, the second some seconds
# after the first, and compares the programs and the packages byte for byte. Both build
# under umask 022, as dpkg-buildpackage does: the .deb's outer archive records the modes of
# the three members CPack writes for it, which follow the umask (the modes inside the
# packages do not; the package check makes them under umask 077).

check_reproducible() {
  local work status=0 copy file
  work=$(mktemp -d)
  local copies=("$work/one/gridtools" "$work/two/a/longer/path/src")
  for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
      tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$copy"
    (umask 0022 &&
      cmake -S "$copy" -B "$copy/build" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF >/dev/null &&
      cmake --build "$copy/build" -j 4 --target gridgen gridcount >/dev/null &&
      cd "$copy/build" && cpack >cpack.log 2>&1) ||
      { echo "FAIL: the build in $copy"; rm -rf "$work"; return 1; }
  done
  local names=()
  for file in "${copies[0]}"/build/{gridgen,gridcount,gridtools[-_]*.{tar.gz,deb}}; do
    names+=("$(basename "$file")")
  done
  for file in "${names[@]}"; do
    cmp "${copies[0]}/build/$file" "${copies[1]}/build/$file" ||
      { echo "FAIL: $file differs between two builds of the same tree"; status=1; }
  done
  [ "$status" = 0 ] && echo "ok: two builds from different folders give the same ${names[*]}"
  rm -rf "$work"
  return $status
}
