# Shared by the stages: what `cmake --install` and CPack make of a build. Source it after
# lib.sh.
#   check_packages BUILD_DIR RUNNER SUFFIX DEB_ARCH
# installs BUILD_DIR into a scratch prefix, where the programs must be the build's own (or
# else do the main job there, through RUNNER, a command prefix, "" for none; SUFFIX ".exe" or
# ""), then makes the packages under umask 077 (their folders' modes must not follow it) and
# checks what depends on the build's machine: a .tar.gz and a .deb for DEB_ARCH on Linux, a
# .zip when SUFFIX is ".exe". Each archive unpacks into one folder named as the archive is,
# holding both programs (the build's own, stripped as cmake --install --strip strips them), a
# README and the license (the .zip's texts with CR LF line ends; on Linux the manual pages
# too); the .deb must pass lintian, depend on versions (check_depends) and be named for
# DEB_ARCH, and its programs share the C library and do the main job (check_linking).
#   check_package_texts BUILD_DIR
# what is the same on every machine, checked once a run (stage 10): the archive checks shown
# to reject what they must (check_layout_checks), and the .deb's texts (check_deb_texts: the
# manual pages render, the README, the failure table, the changelog, the stamps).

# The main job (check_main_job), checked for every caller by one function.
source "$root/tests/support/main_job.sh"

# main_job BIN RUNNER SUFFIX: check_main_job on the programs in BIN, through RUNNER ("" for
# none), a command prefix split into words.
main_job() {
  # shellcheck disable=SC2086  # RUNNER is a command and its words
  check_main_job "$root" "$1" "$3" $2
}

# same_programs EXPECTED BIN SUFFIX: whether each program in the folder BIN has the bytes of
# the one of its name in the folder EXPECTED; names each that has not.
same_programs() {
  local expected=$1 bin=$2 suffix=$3 program status=0
  for program in gridgen gridcount; do
    same_program "$expected/$program$suffix" "$bin/$program$suffix" ||
      { echo "FAIL: $bin/$program$suffix is not $expected/$program$suffix"; status=1; }
  done
  return $status
}

# pe_header PROGRAM: the offset of a Windows program's PE header, 4 bytes from byte 60, least
# significant first.
pe_header() {
  od -An -v -t u1 -j 60 -N 4 "$1" | awk '{ print $1 + 256 * ($2 + 256 * ($3 + 256 * $4)) }'
}

# same_program EXPECTED ACTUAL: whether the program ACTUAL has the bytes of EXPECTED; of a
# Windows program (.exe) all but the link time and the checksum of its PE headers, which
# stripping stamps with the time of the strip (two strips a second apart differ there alone).
same_program() {
  [[ $1 == *.exe ]] || { cmp -s "$1" "$2"; return; }
  local size header diffs
  size=$(stat -c %s "$1") && [ "$size" -gt 64 ] && [ "$size" = "$(stat -c %s "$2")" ] || return 1
  # cmp -l counts bytes from 1: the link time is at header + 8 .. + 11, the checksum at
  # header + 88 .. + 91.
  header=$(pe_header "$1")
  [ "$header" = "$(pe_header "$2")" ] && [ "$header" -lt "$((size - 92))" ] || return 1
  diffs=$(cmp -l "$1" "$2") || [ $? -eq 1 ] || return 1
  awk -v h="$header" 'NF && !(($1 > h + 8 && $1 <= h + 12) || ($1 > h + 88 && $1 <= h + 92)) { bad = 1 }
    END { exit bad }' <<<"$diffs"
}

# installed_as_built BUILD BIN SUFFIX RUNNER: whether the programs in BIN are the build's own,
# byte for byte, which the build's suite already ran; else they do the main job themselves.
installed_as_built() {
  local build=$1 bin=$2 suffix=$3 runner=$4 said
  if said=$(same_programs "$build" "$bin" "$suffix"); then
    echo "ok: the installed programs are the build's own, byte for byte"
  else
    echo "${said//FAIL: /}: the programs in $bin do the main job"
    main_job "$bin" "$runner" "$suffix"
  fi
}

# stripped_install BUILD DIR: BUILD installed into the folder DIR with its programs stripped,
# as the packages hold them (CPack strips them as cmake --install --strip does).
stripped_install() {
  cmake --install "$1" --prefix "$2" --strip >/dev/null ||
    { echo "FAIL: cmake --install $1 --strip"; return 1; }
}

# holds_both LISTING SUFFIX: whether a package's file list names both programs in a bin/.
holds_both() {
  grep -Eq "(^|/)bin/gridgen$2\$" <<<"$1" && grep -Eq "(^|/)bin/gridcount$2\$" <<<"$1"
}

# holds_manuals LISTING: whether a file list names both gzipped manual pages.
holds_manuals() {
  grep -Eq "(^|/)share/man/man1/gridgen\.1\.gz\$" <<<"$1" &&
    grep -Eq "(^|/)share/man/man1/gridcount\.1\.gz\$" <<<"$1"
}

# top_folder LISTING: the one folder that every path of an archive's file list lies in;
# fails when there is none.
top_folder() {
  local top
  top=$(sed 's|^\./||; s|/.*||' <<<"$1" | sort -u)
  [ -n "$top" ] && [ "$(wc -l <<<"$top")" = 1 ] && grep -q / <<<"$(head -1 <<<"$1")" || return 1
  grep -qv "^$top/" <<<"$1" && return 1
  echo "$top"
}

# holds_files LISTING PATH...: whether a file list names every PATH.
holds_files() {
  local listing=$1 path
  shift
  for path in "$@"; do
    grep -qxF "$path" <<<"$listing" || return 1
  done
}

# all_crlf FILE: whether FILE has lines, ends every one with CR LF and has no other CR.
all_crlf() {
  local crs lfs
  crs=$(tr -cd '\r' <"$1" | wc -c)
  lfs=$(tr -cd '\n' <"$1" | wc -c)
  [ "$lfs" -gt 0 ] && [ "$crs" = "$lfs" ] &&
    [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] && ! grep -q $'[^\r]$\\|^$' "$1"
}

# check_layout_checks: the archive checks above, each shown to reject what it must.
check_layout_checks() {
  local status=0 dir
  top_folder $'gridtools-1/bin/gridgen\ngridtools-1/LICENSE' >/dev/null ||
    { echo "FAIL: top_folder rejects an archive in one folder"; status=1; }
  top_folder $'gridtools-1/bin/gridgen\nLICENSE' >/dev/null &&
    { echo "FAIL: top_folder takes an archive with a file at its top"; status=1; }
  top_folder $'gridtools-1/bin/gridgen\ngridtools-2/LICENSE' >/dev/null &&
    { echo "FAIL: top_folder takes an archive with two folders at its top"; status=1; }
  holds_files $'a/README.txt\na/LICENSE.txt' a/README.txt a/LICENSE.txt ||
    { echo "FAIL: holds_files misses a file"; status=1; }
  holds_files $'a/README.txt\na/LICENSE' a/README.txt a/LICENSE.txt &&
    { echo "FAIL: holds_files takes a list without LICENSE.txt"; status=1; }
  dir=$(mktemp -d)
  printf 'one\r\ntwo\r\n' >"$dir/crlf"
  printf 'one\ntwo\n' >"$dir/lf"
  printf 'one\r\ntwo\n' >"$dir/mixed"
  printf 'one\r\ntwo' >"$dir/unended"
  printf 'one\r\r\ntwo\r\n' >"$dir/doubled"
  all_crlf "$dir/crlf" || { echo "FAIL: all_crlf rejects CR LF lines"; status=1; }
  for bad in lf mixed unended doubled; do
    all_crlf "$dir/$bad" && { echo "FAIL: all_crlf takes the $bad text"; status=1; }
  done
  rm -rf "$dir"
  return $status
}

# check_archive LISTING NAME FILE...: the archive whose file list is LISTING unpacks into
# the one folder NAME (the archive's name without its extension) and holds each FILE there.
check_archive() {
  local listing=$1 name=$2 top file status=0
  shift 2
  top=$(top_folder "$listing") || { echo "FAIL: $name does not unpack into one folder"; return 1; }
  [ "$top" = "$name" ] || { echo "FAIL: $name unpacks into $top"; status=1; }
  for file in "$@"; do
    holds_files "$listing" "$name/$file" || { echo "FAIL: $name lacks $file"; status=1; }
  done
  return $status
}

# check_manuals DIR: the manual pages in DIR render without a warning from groff (every
# warning on) or man, and give lexgrog (mandb's reader) their NAME lines.
check_manuals() {
  local page warnings status=0
  for page in "$1"/gridgen.1.gz "$1"/gridcount.1.gz; do
    [ -f "$page" ] || { echo "FAIL: no $page"; status=1; continue; }
    warnings=$(zcat "$page" | groff -ww -man -z 2>&1 >/dev/null
      LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: $page renders with warnings:"; echo "$warnings"; status=1; }
    lexgrog "$page" >/dev/null || { echo "FAIL: lexgrog finds no NAME line in $page"; status=1; }
  done
  return $status
}

# check_lintian DEB: lintian reports no error and no warning.
check_lintian() {
  local deb=$1 status=0 report lintian_status=0 bad
  report=$(lintian --allow-root --fail-on none --display-info --pedantic "$deb" 2>&1) || lintian_status=$?
  echo "lintian on $(basename "$deb"):"
  sed 's/^/  /' <<<"${report:-(nothing)}"
  [ "$lintian_status" = 0 ] || { echo "FAIL: lintian could not check $deb"; status=1; }
  bad=$(grep -E '^[EW]: ' <<<"$report" || true)
  [ -z "$bad" ] || { echo "FAIL: lintian reports errors or warnings on $deb: ${bad//$'\n'/; }"; status=1; }
  return $status
}

# check_changes CHANGES: the .changes names a source package (its .dsc), and lintian reports
# no error and no warning on it: the source package and each binary package it names.
check_changes() {
  local changes=$1
  grep -Eq ' [^ /]+\.dsc$' <<<"$(sed -n '/^Files:/,/^[^ ]/p' "$changes")" ||
    { echo "FAIL: $changes names no source package"; return 1; }
  check_lintian "$changes"
}

# check_source_build CHANGES DEB ARCH: what dpkg-buildpackage made: its .changes passes
# check_changes (lintian on the source package and on DEB, which it names, once), and its
# binary package DEB for ARCH depends on versions, holds the texts the CPack one holds
# (check_deb_texts), is named for ARCH, and its programs share the C library.
check_source_build() {
  local changes=$1 deb=$2 arch=$3 status=0
  check_changes "$changes" || status=1
  grep -qF " $(basename "$deb")" <<<"$(sed -n '/^Files:/,/^[^ ]/p' "$changes")" ||
    { echo "FAIL: $changes does not name $(basename "$deb"): lintian did not check it"; status=1; }
  check_depends "$deb" || status=1
  check_deb_texts "$deb" || status=1
  check_deb_name "$deb" "$arch" || status=1
  check_shares_libc "$deb" || status=1
  return $status
}

# check_depends DEB: the package depends on versions of libc6 and of every other package it
# names.
check_depends() {
  local deb=$1 depends bad
  depends=$(dpkg-deb -f "$deb" Depends)
  bad=$(sed 's/, /\n/g' <<<"$depends" | grep -Ev '^[a-z0-9.+-]+ \(>= [0-9][^)]*\)$' || true)
  if [ -n "$bad" ] || [[ $depends != *"libc6 (>= "* ]]; then
    echo "FAIL: $deb depends on \"$depends\", not on versions of libc6 and the others"
    return 1
  fi
}

# check_deb_name DEB ARCH: the file is named as Debian names packages, by the version its
# control fields give and the architecture ARCH.
check_deb_name() {
  local deb=$1 arch=$2
  [ "$(basename "$deb")" = "gridtools_$(dpkg-deb -f "$deb" Version)_${arch}.deb" ] ||
    { echo "FAIL: $deb is not named as Debian names packages"; return 1; }
}

# check_deb_texts DEB: what is the same on every machine: the manual pages render from the
# unpacked package; the README and the failure table are the sources' texts; the changelog and
# the manual pages name the package's version; every file carries the time of the changelog's
# latest entry (or SOURCE_DATE_EPOCH). No grep -q at the end of a pipe: under pipefail the
# writer it leaves behind could fail the check.
check_deb_texts() {
  local deb=$1 status=0
  local unpacked version doc
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  check_manuals "$unpacked/usr/share/man/man1" || status=1
  doc=$unpacked/usr/share/doc/gridtools
  for source in README.md docs/failures.md; do
    zcat "$doc/$(basename "$source").gz" 2>/dev/null | cmp -s - "$root/$source" ||
      { echo "FAIL: $deb's $(basename "$source").gz is not $source"; status=1; }
  done
  version=$(dpkg-deb -f "$deb" Version)
  [[ $(zcat "$unpacked/usr/share/doc/gridtools/changelog.gz" | sed -n 1p) == "gridtools ($version) "* ]] ||
    { echo "FAIL: the changelog's latest entry is not for $version"; status=1; }
  for page in gridgen gridcount; do
    [[ $(zcat "$unpacked/usr/share/man/man1/$page.1.gz" | sed -n 1p) == *"\"gridtools $version\""* ]] ||
      { echo "FAIL: $page(1) is not for version $version"; status=1; }
  done
  rm -rf "$unpacked"

  local epoch stamps
  epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)}
  stamps=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4 " " $5 }' | sort -u)
  [ "$stamps" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
    { echo "FAIL: $deb's files are stamped $stamps, not with the changelog's date"; status=1; }
  [ "$status" != 0 ] || echo "ok: $(basename "$deb")'s manual pages render; its texts are the sources', of its version and date"
  return $status
}

# interpreter PROGRAM: the dynamic loader a program names, empty for one that carries the C
# library.
interpreter() { readelf -l "$1" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p'; }

# check_shares_libc DEB: both of the .deb's programs share the C library, as Debian wants.
check_shares_libc() {
  local deb=$1 unpacked program status=0
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  for program in gridgen gridcount; do
    [ -n "$(interpreter "$unpacked/usr/bin/$program")" ] ||
      { echo "FAIL: $deb's $program does not share the C library"; status=1; }
  done
  rm -rf "$unpacked"
  return $status
}

# check_linking BUILD TGZ DEB RUNNER: the .deb's programs share the C library, as Debian
# wants, and do the main job through RUNNER; where the build linked its programs with the C
# library in them (their twins that share it in BUILD/shared-libc), the .tar.gz's do too.
check_linking() {
  local build=$1 tgz=$2 deb=$3 runner=$4 unpacked status=0 program
  check_shares_libc "$deb" || status=1
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked/deb"
  tar xzf "$tgz" -C "$unpacked"
  for program in gridgen gridcount; do
    if [ -d "$build/shared-libc" ]; then
      [ -z "$(interpreter "$unpacked"/gridtools-*/bin/"$program")" ] ||
        { echo "FAIL: $tgz's $program shares the C library"; status=1; }
    fi
  done
  main_job "$unpacked/deb/usr/bin" "$runner" "" || status=1
  rm -rf "$unpacked"
  return $status
}

# check_zip BUILD ZIP: the Windows build's .zip unpacks into one folder named as it is, which
# holds the build's programs, stripped, and the README and the license with CR LF line ends.
check_zip() {
  local build=$1 zip=$2 name unpacked status=0
  name=$(basename "$zip" .zip)
  check_archive "$(unzip -Z1 "$zip" | grep -v '/$')" "$name" \
    gridgen.exe gridcount.exe README.txt LICENSE.txt || status=1
  unpacked=$(mktemp -d)
  unzip -q "$zip" -d "$unpacked/zip"
  for text in README.txt LICENSE.txt; do
    all_crlf "$unpacked/zip/$name/$text" || { echo "FAIL: $name/$text has a line not ended by CR LF"; status=1; }
  done
  tr -d '\r' <"$unpacked/zip/$name/LICENSE.txt" | cmp -s - "$root/LICENSE" ||
    { echo "FAIL: $name/LICENSE.txt is not LICENSE"; status=1; }
  stripped_install "$build" "$unpacked/stripped" &&
    same_programs "$unpacked/stripped" "$unpacked/zip/$name" .exe || status=1
  rm -rf "$unpacked"
  return $status
}

# check_tgz BUILD TGZ: the Linux build's .tar.gz unpacks into one folder named as it is, which
# holds the build's programs, stripped, their manual pages, the README and the license, with
# modes that do not follow the umask.
check_tgz() {
  local build=$1 tgz=$2 name listing bad unpacked status=0
  name=$(basename "$tgz" .tar.gz)
  listing=$(tar tzf "$tgz" | grep -v '/$')
  check_archive "$listing" "$name" bin/gridgen bin/gridcount \
    share/man/man1/gridgen.1.gz share/man/man1/gridcount.1.gz README.md LICENSE || status=1
  bad=$(tar tvzf "$tgz" | grep -Ev '^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x) ' || true)
  [ -z "$bad" ] || { echo "FAIL: $tgz has modes that follow the umask:"; echo "$bad"; status=1; }
  unpacked=$(mktemp -d)
  mkdir "$unpacked/tgz"
  tar xzf "$tgz" -C "$unpacked/tgz"
  stripped_install "$build" "$unpacked/stripped" &&
    same_programs "$unpacked/stripped/bin" "$unpacked/tgz/$name/bin" "" || status=1
  rm -rf "$unpacked"
  return $status
}

check_packages() {
  local build=$1 runner=$2 suffix=$3 arch=$4 status=0 prefix
  prefix=$(mktemp -d)
  cmake --install "$build" --prefix "$prefix" >/dev/null
  if [ "$suffix" = .exe ]; then
    installed_as_built "$build" "$prefix" "$suffix" "$runner" || status=1
  else
    installed_as_built "$build" "$prefix/bin" "$suffix" "$runner" || status=1
  fi
  rm -rf "$prefix"

  rm -f "$build"/gridtools[-_]*.{tar.gz,deb,zip}
  (cd "$build" && umask 077 && cpack >cpack.log 2>&1) ||
    { cat "$build/cpack.log"; echo "FAIL: cpack in $build"; return 1; }
  if [ "$suffix" = .exe ]; then
    local zip
    zip=$(ls "$build"/gridtools-*.zip) || { echo "FAIL: no .zip in $build"; return 1; }
    check_zip "$build" "$zip" || status=1
  else
    need_packages lintian man-db groff-base dpkg-dev
    local tgz deb listing
    tgz=$(ls "$build"/gridtools-*.tar.gz) || { echo "FAIL: no .tar.gz in $build"; return 1; }
    deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb named gridtools_* in $build"; return 1; }
    check_tgz "$build" "$tgz" || status=1
    listing=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
    holds_both "$listing" "" || { echo "FAIL: $deb lacks a program"; status=1; }
    holds_manuals "$listing" || { echo "FAIL: $deb lacks a manual page"; status=1; }
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
      { echo "FAIL: $deb is for $(dpkg-deb -f "$deb" Architecture), not $arch"; status=1; }
    check_deb_name "$deb" "$arch" || status=1
    check_lintian "$deb" || status=1
    check_depends "$deb" || status=1
    check_linking "$build" "$tgz" "$deb" "$runner" || status=1
  fi
  [ "$status" = 0 ] && echo "ok: install and packages of $build ($(cd "$build" && ls gridtools[-_]*.{tar.gz,deb,zip} 2>/dev/null | xargs))"
  return $status
}

check_package_texts() {
  local build=$1 deb status=0
  check_layout_checks || status=1
  [ "$status" != 0 ] || echo "ok: the archive checks reject what they must"
  deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb named gridtools_* in $build"; return 1; }
  check_deb_texts "$deb" || status=1
  return $status
}
