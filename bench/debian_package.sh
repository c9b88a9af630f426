#!/usr/bin/env bash
# The programs of the Debian package (debian/, built with dpkg-buildpackage as Debian builds
# it: build type None, dpkg-buildflags' flags, here without its tests) against the project's
# own Release build, which carries the C library, and against that build's twins that share it
# (the CPack .deb's), side by side in one hyperfine run: gridgen, and gridcount on the
# generated file and on a file of other data. All must write the same bytes first. Prints
# package/Release per program and file (mean and least times).
#   bash bench/debian_package.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$root/tests/stages/lib.sh"
command -v dpkg-buildpackage >/dev/null || { echo "missing dpkg-buildpackage: apt-get install dpkg-dev debhelper" >&2; exit 2; }
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src=$work/deb/gridtools-$version
copy_work_tree "$src"
(cd "$src" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >../build.log 2>&1) ||
  { tail -n 40 "$work/deb/build.log"; echo "dpkg-buildpackage failed" >&2; exit 1; }
dpkg-deb -x "$work/deb/gridtools_${version}_$(dpkg --print-architecture).deb" "$work/deb/root"
package=$work/deb/root/usr/bin
twins=$build/shared-libc
[ -x "$twins/gridcount" ] || twins=$build

mkdir generated other
(cd generated && "$build/gridgen")
python3 "$root/bench/make_other_data.py" other/trel.inp
for data in generated other; do
  for bin in "$build" "$package" "$twins"; do
    (cd "$data" && "$bin/gridcount" >"console-${bin//\//_}" && mv trel.sol "sol-${bin//\//_}")
  done
  [ "$(cd "$data" && md5sum console-* sol-* | cut -d' ' -f1 | sort -u | wc -l)" = 2 ] ||
    { echo "the builds write other bytes on the $data file" >&2; exit 1; }
done
mkdir gen
(cd gen && "$package/gridgen" && cmp -s trel.inp ../generated/trel.inp) ||
  { echo "the package's gridgen writes another file" >&2; exit 1; }

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
commands=()
for bin in "$build" "$package" "$twins"; do
  commands+=("cd gen && $bin/gridgen # round {round}")
  for data in generated other; do
    commands+=("cd $data && $bin/gridcount >/dev/null # round {round}")
  done
done
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-csv turns.csv -L round "$(seq -s, 1 "${ROUNDS:-10}")" \
  "${commands[@]}"
echo
for run in "gen && BIN/gridgen:gridgen" "generated && BIN/gridcount:gridcount on the generated file" \
           "other && BIN/gridcount:gridcount on other data"; do
  what=${run#*:}
  run=${run%%:*}
  release=${run/BIN/$build}
  for other in "$package:the package" "$twins:the twins sharing the C library"; do
    mine=${run/BIN/${other%%:*}}
    echo "$what, ${other#*:}/Release: mean $(ratio "$(mean_over turns.csv "cd $mine")" "$(mean_over turns.csv "cd $release")"), least $(ratio "$(least_over turns.csv "cd $mine")" "$(least_over turns.csv "cd $release")")"
  done
done
