#!/usr/bin/env bash
# What the stages copy of a work tree as developers have it (copy_work_tree, which the Debian
# source package and the reproducible-build check are made from): a small git repository
# with files tracked, files not yet added, ignored files, a tracked file deleted, build trees
# of any name at any depth (cmake -B cc, an IDE's cmake-build-debug/, one whose name is a
# glob pattern, one inside a source folder) and another repository inside it. The copy must hold exactly the sources.
#   bash tests/harness/copy_work_tree_test.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../stages/lib.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
root=$tree/work
git init -q "$root"
cd "$root"
mkdir -p src 'odd [name]' cc/sub cmake-build-debug 'out [Debug]' src/out vendor/other
echo tracked >src/main.cc
echo tracked >'odd [name]/file *'
echo gone >src/deleted.cc
printf 'trel.inp\n/ignored/\n' >.gitignore
git add .
git -c user.name=t -c user.email=t@t commit -qm files
rm src/deleted.cc
echo new >src/new.cc                 # not added yet: a developer's work in progress
echo made >trel.inp                  # ignored
echo cache >cc/CMakeCache.txt
echo made >cc/sub/gridcount
echo cache >cmake-build-debug/CMakeCache.txt
echo made >cmake-build-debug/Makefile
echo cache >'out [Debug]/CMakeCache.txt'   # a name that is a glob pattern too
echo made >'out [Debug]/gridgen'
echo cache >src/out/CMakeCache.txt   # a build tree inside a source folder
echo made >src/out/gridgen
git init -q vendor/other             # another repository inside the tree
echo theirs >vendor/other/file
# A folder of another name beside a build tree, sharing the start of its name, stays.
mkdir -p cc-notes
echo note >cc-notes/todo

copy_work_tree "$tree/copy"
want=$(printf '%s\n' .gitignore 'cc-notes/todo' 'odd [name]/file *' src/main.cc src/new.cc | sort)
got=$(cd "$tree/copy" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
if [ "$got" != "$want" ]; then
  echo "FAIL: the copy holds other files than the sources"
  diff <(echo "$want") <(echo "$got") | sed 's/^/  /'
  exit 1
fi
leftover=$(cd "$tree/copy" && find . -mindepth 1 -type d -empty | sed 's|^\./||')
[ -z "$leftover" ] || { echo "FAIL: the copy holds empty folders: $leftover"; exit 1; }
echo "ok: the copy holds the $(wc -l <<<"$want") sources and no build tree, repository or ignored file"
