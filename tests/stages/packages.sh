# Shared by the stages: what `cmake --install` and CPack make of a build. Source it after
# lib.sh.
#   check_packages BUILD_DIR RUNNER SUFFIX DEB_ARCH
# installs BUILD_DIR into a scratch prefix and runs the installed programs' main job there
# (through RUNNER, a command prefix, "" for none; SUFFIX ".exe" or ""), then makes the
# packages and checks that each holds both programs: a .tar.gz and a .deb for DEB_ARCH on
# Linux, a .zip when SUFFIX is ".exe". On Linux the install and both packages hold the
# manual pages too, and the .deb must pass lintian (see check_deb).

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

# holds_manuals LISTING: whether a file list names both gzipped manual pages.
holds_manuals() {
  grep -Eq "(^|/)share/man/man1/gridgen\.1\.gz\$" <<<"$1" &&
    grep -Eq "(^|/)share/man/man1/gridcount\.1\.gz\$" <<<"$1"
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

# unfixable_tag BUILD_DIR: the lintian error that the build's programs cannot help: none, or
# statically-linked-binary for a build linked statically.
unfixable_tag() {
  if [[ $(readelf -l "$1/gridgen") == *"program interpreter"* ]]; then
    echo none
  else
    echo statically-linked-binary
  fi
}

# check_lintian DEB UNFIXABLE: lintian reports no error and no warning but the tag UNFIXABLE.
check_lintian() {
  local deb=$1 unfixable=$2 status=0 report lintian_status=0 bad
  report=$(lintian --allow-root --fail-on none --display-info --pedantic "$deb" 2>&1) || lintian_status=$?
  echo "lintian on $(basename "$deb"):"
  sed 's/^/  /' <<<"${report:-(nothing)}"
  [ "$lintian_status" = 0 ] || { echo "FAIL: lintian could not check $deb"; status=1; }
  bad=$(grep -E '^[EW]: ' <<<"$report" | grep -vE "^E: [^ ]+ $unfixable " || true)
  [ -z "$bad" ] || { echo "FAIL: lintian reports errors or warnings on $deb: ${bad//$'\n'/; }"; status=1; }
  return $status
}

# check_depends DEB UNFIXABLE: a package of static programs depends on nothing; any other on
# versions of libc6 and of every other package it names.
check_depends() {
  local deb=$1 unfixable=$2 depends bad
  depends=$(dpkg-deb -f "$deb" Depends)
  if [ "$unfixable" = statically-linked-binary ]; then
    [ -z "$depends" ] || { echo "FAIL: $deb of static programs depends on $depends"; return 1; }
  else
    bad=$(sed 's/, /\n/g' <<<"$depends" | grep -Ev '^[a-z0-9.+-]+ \(>= [0-9][^)]*\)$' || true)
    if [ -n "$bad" ] || [[ $depends != *"libc6 (>= "* ]]; then
      echo "FAIL: $deb depends on \"$depends\", not on versions of libc6 and the others"
      return 1
    fi
  fi
}

# check_deb_name DEB ARCH: the file is named as Debian names packages, by the version its
# control fields give and the architecture ARCH.
check_deb_name() {
  local deb=$1 arch=$2
  [ "$(basename "$deb")" = "gridtools_$(dpkg-deb -f "$deb" Version)_${arch}.deb" ] ||
    { echo "FAIL: $deb is not named as Debian names packages"; return 1; }
}

# check_deb DEB BUILD_DIR: lintian reports no error and no warning (a build linked
# statically cannot help statically-linked-binary); the dependencies carry versions; the
# manual pages render from the unpacked package; the changelog and the manual pages name
# the package's version; every file carries the time of the changelog's latest entry (or
# SOURCE_DATE_EPOCH). No grep -q at the end of a pipe: under pipefail the writer it leaves
# behind could fail the check.
check_deb() {
  local deb=$1 build=$2 status=0 unfixable
  unfixable=$(unfixable_tag "$build")
  check_lintian "$deb" "$unfixable" || status=1
  check_depends "$deb" "$unfixable" || status=1

  local unpacked version
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  check_manuals "$unpacked/usr/share/man/man1" || status=1
  version=$(dpkg-deb -f "$deb" Version)
  [[ $(zcat "$unpacked/usr/share/doc/gridtools/changelog.gz" | sed -n 1p) == "gridtools ($version) "* ]] ||
    { echo "FAIL: the changelog's latest entry is not for $version"; status=1; }
  for page in gridgen gridcount; do
    [[ $(zcat "$unpacked/usr/share/man/man1/$page.1.gz" | sed -n 1p) == *"\"gridtools $version\""* ]] ||
      { echo "FAIL: $page(1) is not for version $version"; status=1; }
  done
  rm -rf "$unpacked"

  local epoch stamps
  epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)}
  stamps=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4 " " $5 }' | sort -u)
  [ "$stamps" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
    { echo "FAIL: $deb's files are stamped $stamps, not with the changelog's date"; status=1; }
  return $status
}

check_packages() {
  local build=$1 runner=$2 suffix=$3 arch=$4 status=0 prefix
  prefix=$(mktemp -d)
  cmake --install "$build" --prefix "$prefix" >/dev/null
  main_job "$prefix/bin" "$runner" "$suffix" || status=1
  if [ "$suffix" != .exe ]; then
    check_manuals "$prefix/share/man/man1" || status=1
  fi
  rm -rf "$prefix"

  rm -f "$build"/gridtools[-_]*.{tar.gz,deb,zip}
  (cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log"; echo "FAIL: cpack in $build"; return 1; }
  if [ "$suffix" = .exe ]; then
    local zip
    zip=$(ls "$build"/gridtools-*.zip)
    holds_both "$(unzip -Z1 "$zip")" .exe || { echo "FAIL: $zip lacks a program"; status=1; }
  else
    need_packages lintian man-db groff-base dpkg-dev
    local tgz deb listing
    tgz=$(ls "$build"/gridtools-*.tar.gz) || { echo "FAIL: no .tar.gz in $build"; return 1; }
    deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb named gridtools_* in $build"; return 1; }
    listing=$(tar tzf "$tgz")
    holds_both "$listing" "" || { echo "FAIL: $tgz lacks a program"; status=1; }
    holds_manuals "$listing" || { echo "FAIL: $tgz lacks a manual page"; status=1; }
    listing=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
    holds_both "$listing" "" || { echo "FAIL: $deb lacks a program"; status=1; }
    holds_manuals "$listing" || { echo "FAIL: $deb lacks a manual page"; status=1; }
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
      { echo "FAIL: $deb is for $(dpkg-deb -f "$deb" Architecture), not $arch"; status=1; }
    check_deb_name "$deb" "$arch" || status=1
    check_deb "$deb" "$build" || status=1
  fi
  [ "$status" = 0 ] && echo "ok: install and packages of $build ($(cd "$build" && ls gridtools[-_]*.{tar.gz,deb,zip} 2>/dev/null | xargs))"
  return $status
}
