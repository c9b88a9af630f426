# Shared by the stages: controls that the package check and the reproducible-build check must
# fail, each wrong in one way, so that a check weakened unseen fails the stage. Source it after
# lib.sh, packages.sh and reproducible.sh.
#   check_package_controls BUILD_DIR DEB_ARCH
#   check_reproducible_controls BUILD_DIR OTHER_BUILD_DIR
#   check_x86_model_controls BUILD_DIR   (needs x86_models.sh too)
#   check_debian_controls RESULTS_DIR DEB_ARCH   (what dpkg-buildpackage made)
#   check_zip_controls BUILD_DIR   (the Windows build, after check_packages made its .zip)

# must_fail CONTROL REASON COMMAND...: COMMAND, a check, fails and says why in a line
# "FAIL: ..." that matches the extended regular expression REASON.
must_fail() {
  local control=$1 reason=$2 said status=0
  shift 2
  said=$("$@" 2>&1) || status=$?
  if [ "$status" = 0 ]; then
    echo "FAIL: control $control: $1 passed it"
  elif ! grep -E '^FAIL: ' <<<"$said" | grep -Eq -- "$reason"; then
    echo "FAIL: control $control: $1 failed it, but not for /$reason/"
  else
    echo "ok: control $control fails: $(grep -E '^FAIL: ' <<<"$said" | grep -E -- "$reason" | head -1)"
    return 0
  fi
  sed 's/^/  | /' <<<"$said"
  return 1
}

# remade_deb DEB OUT [FIELD VALUE]: DEB unpacked and packed again as OUT, with its control
# field FIELD set to VALUE if given.
remade_deb() {
  local deb=$1 out=$2 field=${3:-} value=${4:-} tree
  tree=$(mktemp -d)
  dpkg-deb -R "$deb" "$tree"
  if [ -n "$field" ]; then
    if grep -q "^$field:" "$tree/DEBIAN/control"; then
      sed -i "s/^$field: .*/$field: $value/" "$tree/DEBIAN/control"
    else
      echo "$field: $value" >>"$tree/DEBIAN/control"
    fi
  fi
  dpkg-deb --root-owner-group -b "$tree" "$out" >/dev/null
  rm -rf "$tree"
}

# remade_source_package DSC DIR SED_SCRIPT: the source package DSC unpacked in DIR, its
# debian/control edited by SED_SCRIPT, and built again as DIR/NAME_VERSION_source.changes.
remade_source_package() {
  local dsc=$1 dir=$2 name_version tree
  name_version=$(basename "$dsc" .dsc)
  tree=$dir/${name_version/_/-}
  mkdir -p "$dir"
  { dpkg-source -x "$dsc" "$tree" && sed -i "$3" "$tree/debian/control" &&
    (cd "$tree" && dpkg-source -b . && dpkg-genchanges -S -O"../${name_version}_source.changes"); } \
    >"$dir/source.log" 2>&1 ||
    { cat "$dir/source.log"; echo "FAIL: the source package built again in $dir"; return 1; }
}

# check_package_controls BUILD_DIR DEB_ARCH: the build's .deb, packed again unchanged, passes
# lintian, the dependency check and the name check, so that what the controls change is all
# that differs: one control field that lintian warns about, dependencies without a version,
# names that Debian does not give a package, (where the build's programs carry the C
# library) a program of the other kind in each package, and one program in the other's place
# in each package and in the install.
check_package_controls() {
  local build=$1 arch=$2 deb work version status=0 depends name
  deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb in $build for the controls"; return 1; }
  work=$(mktemp -d)
  version=$(dpkg-deb -f "$deb" Version)
  depends=$(dpkg-deb -f "$deb" Depends)
  local right=$work/right/gridtools_${version}_$arch.deb
  mkdir -p "$work/right"
  remade_deb "$deb" "$right"
  { check_lintian "$right" && check_depends "$right" &&
    check_deb_name "$right" "$arch"; } >"$work/right.log" 2>&1 ||
    { cat "$work/right.log"; echo "FAIL: $deb packed again fails the package checks"; status=1; } &&
    echo "ok: $deb packed again passes the checks the controls fail"

  mkdir -p "$work/warned"
  remade_deb "$deb" "$work/warned/$(basename "$right")" Priority extra
  must_fail "a lintian warning" '^FAIL: lintian .*W: gridtools: priority-extra-is-replaced-by-priority-optional' \
    check_lintian "$work/warned/$(basename "$right")" || status=1

  local row
  for row in "another package without a version|${depends:+$depends, }libstdc++6" \
    "libc6 without a version|libc6" "no libc6|libstdc++6 (>= 12)"; do
    mkdir -p "$work/depends"
    remade_deb "$deb" "$work/depends/$(basename "$right")" Depends "${row#*|}"
    must_fail "depends on ${row%%|*}" '^FAIL: .* depends on ' \
      check_depends "$work/depends/$(basename "$right")" || status=1
  done

  # Where the build's programs carry the C library, each package with the other kind of
  # gridcount: a .deb whose gridcount carries it, a .tar.gz whose gridcount shares it.
  if [ -d "$build/shared-libc" ]; then
    local tgz tree
    tgz=$(ls "$build"/gridtools-*.tar.gz)
    tree=$(mktemp -d)
    dpkg-deb -R "$right" "$tree"
    cp "$build/gridcount" "$tree/usr/bin/gridcount"
    mkdir -p "$work/carries"
    dpkg-deb --root-owner-group -b "$tree" "$work/carries/$(basename "$right")" >/dev/null
    must_fail "a .deb whose gridcount carries the C library" "does not share the C library" \
      check_linking "$build" "$tgz" "$work/carries/$(basename "$right")" "" || status=1
    rm -rf "$tree"
    tree=$(mktemp -d)
    tar xzf "$tgz" -C "$tree"
    cp "$build/shared-libc/gridcount" "$tree"/gridtools-*/bin/gridcount
    mkdir -p "$work/shares"
    tar czf "$work/shares/$(basename "$tgz")" -C "$tree" .
    must_fail "a .tar.gz whose gridcount shares the C library" "gridcount shares the C library" \
      check_linking "$build" "$work/shares/$(basename "$tgz")" "$right" "" || status=1
    rm -rf "$tree"
  fi

  # Each package, and the install, with one program in the other's place: the check of each
  # must find it (the .tar.gz's programs by their bytes, those of the .deb and of an install
  # that are not the build's own by the main job).
  local row swap program other tgz kind swapped reason
  tgz=$(ls "$build"/gridtools-*.tar.gz)
  for row in ".tar.gz|gridcount|gridgen|bin/gridcount is not " ".tar.gz|gridgen|gridcount|bin/gridgen is not " \
    ".deb|gridcount|gridgen|gridcount wrote other counts" ".deb|gridgen|gridcount|did not finish their job" \
    "install|gridcount|gridgen|gridcount wrote other counts" "install|gridgen|gridcount|did not finish their job"; do
    IFS='|' read -r kind program other reason <<<"$row"
    swap=$(mktemp -d)
    case $kind in
      .tar.gz)
        tar xzf "$tgz" -C "$swap"
        cp "$swap"/gridtools-*/bin/"$other" "$swap"/gridtools-*/bin/"$program"
        swapped=$work/swapped/$(basename "$tgz")
        mkdir -p "$work/swapped"
        tar czf "$swapped" -C "$swap" "$(basename "$tgz" .tar.gz)"
        must_fail "a .tar.gz whose bin/$program is its $other" "$reason" check_tgz "$build" "$swapped" ||
          status=1 ;;
      .deb)
        dpkg-deb -R "$right" "$swap"
        cp "$swap/usr/bin/$other" "$swap/usr/bin/$program"
        swapped=$work/swapped/$(basename "$right")
        mkdir -p "$work/swapped"
        dpkg-deb --root-owner-group -b "$swap" "$swapped" >/dev/null
        must_fail "a .deb whose $program is its $other" "$reason" check_linking "$build" "$tgz" "$swapped" "" ||
          status=1 ;;
      install)
        cmake --install "$build" --prefix "$swap" >/dev/null
        cp "$swap/bin/$other" "$swap/bin/$program"
        must_fail "an install whose $program is its $other" "$reason" installed_as_built "$build" "$swap/bin" "" "" ||
          status=1 ;;
    esac
    rm -rf "$swap" "$work/swapped"
  done

  for name in "gridtools-$version-Linux.deb" "gridtools_$version.deb" "gridtools_${version}_all.deb" \
    "gridtools_${version}_$arch.ddeb" "grid-tools_${version}_$arch.deb"; do
    [ "$name" != "$(basename "$right")" ] || continue
    cp "$right" "$work/$name"
    must_fail "named $name" '^FAIL: .* is not named as Debian names packages$' \
      check_deb_name "$work/$name" "$arch" || status=1
  done
  rm -rf "$work"
  return $status
}

# check_reproducible_controls BUILD_DIR OTHER_BUILD_DIR: two builds configured differently must
# differ in each program and package compare_builds compares. OTHER_BUILD_DIR's packages are
# made here when it has none.
check_reproducible_controls() {
  local one=$1 two=$2 said status=0 file
  ls "$two"/gridtools_*.deb >/dev/null 2>&1 || (cd "$two" && cpack >cpack.log 2>&1) ||
    { cat "$two/cpack.log"; echo "FAIL: cpack in $two"; return 1; }
  said=$(compare_builds "$one" "$two" 2>&1) &&
    { echo "FAIL: control two different builds: compare_builds passed them"; return 1; }
  while read -r file; do
    grep -qxF "FAIL: $file differs between the two builds" <<<"$said" ||
      { echo "FAIL: control two different builds: compare_builds did not tell their $file apart"; status=1; }
  done < <(build_outputs "$one")
  [ "$status" = 0 ] && echo "ok: control two different builds fails: compare_builds tells apart their" \
    "$(build_outputs "$one" | xargs)"
  return $status
}

# check_x86_model_controls BUILD_DIR: the x86 CPU-model check (x86_models.sh) must fail a
# listing wrong in one way on one model, against the table the build's own tests recorded in
# BUILD_DIR/test-facts, and a main job that ran natively rather than under the model.
check_x86_model_controls() {
  local build=$1 status=0 haswell="sse2 avx2 bmi1 bmi2 popcnt" no_bmi2="sse2 avx2 bmi1 popcnt"
  kernels_table=$(cat "$build/test-facts/table")
  readers_table=$(cat "$build/test-facts/cell_readers")
  # The listing as it must be on Haswell, which the check passes.
  kernels_listed=$(rows_for "$kernels_table" "$haswell")
  kernels_reader=avx2
  check_x86_listing Haswell "$haswell" vector >/dev/null ||
    { echo "FAIL: control: check_x86_listing fails the right listing on Haswell"; status=1; }
  local right=$kernels_listed
  kernels_listed=${right/avx2 /}
  must_fail "a kernel missing from Haswell's list" "should list" \
    check_x86_listing Haswell "$haswell" vector || status=1
  kernels_listed=$right
  kernels_reader=token-by-token
  must_fail "Haswell reading token by token" "should list" \
    check_x86_listing Haswell "$haswell" vector || status=1
  # A table without the AVX2 scanner: its rows agree with what it lists, but Haswell would read
  # token by token.
  local readers=$readers_table
  readers_table=$(sed 's/avx2=[^ ]* //' <<<"$readers")
  must_fail "a table without the AVX2 scanner" "reads cells with token-by-token, where it must read vector" \
    check_x86_listing Haswell "$haswell" vector || status=1
  readers_table=$readers
  # A probe that ignored BMI2 would list Haswell's kernels on this model alone.
  kernels_reader=avx2
  must_fail "the AVX2 kernels listed without BMI2" "should list" \
    check_x86_listing "Haswell,-bmi2" "$no_bmi2" token-by-token || status=1
  must_fail "the main job run natively" "did not pass under qemu-x86_64 -cpu Haswell" \
    check_x86_main_job "$build" Haswell || status=1
  return $status
}

# check_debian_controls RESULTS_DIR DEB_ARCH: what dpkg-buildpackage left in RESULTS_DIR, wrong
# in one way at a time. Binary packages of other bytes, or none, in place of a second build's:
# the comparison (compare_debs) must fail and name each package. The source package (its
# .dsc) built again with one change to debian/control that lintian reports, as a source-only
# .changes: the check of a .changes (check_changes) must fail it for that report, and pass it
# built again unchanged; a .changes that names no source package fails it too, and one that
# does not name the binary package (so lintian, run once, through the .changes, would not
# check it) fails the check of a build (check_source_build).
check_debian_controls() {
  local results=$1 arch=$2 work status=0 built said row dsc version deb
  work=$(mktemp -d)
  mkdir -p "$work/other-bytes" "$work/none"
  for built in "$results"/*.deb; do
    remade_deb "$built" "$work/other-bytes/$(basename "$built")" X-Control "other bytes"
  done
  local told
  for row in "other-bytes|binary packages of other bytes" "none|no binary packages"; do
    if said=$(compare_debs "$results" "$work/${row%%|*}" 2>&1); then
      echo "FAIL: control ${row#*|}: compare_debs passed them"
      sed 's/^/  | /' <<<"$said"
      status=1
      continue
    fi
    told=1
    for built in "$results"/*.deb; do
      grep -qxF "FAIL: $(basename "$built") differs between two builds" <<<"$said" ||
        { echo "FAIL: control ${row#*|}: compare_debs did not tell their $(basename "$built") apart"; told=; }
    done
    [ -n "$told" ] || { status=1; continue; }
    echo "ok: control ${row#*|} fails: compare_debs tells apart $(cd "$results" && ls -- *.deb | xargs)"
  done

  local changes
  changes=$(ls "$results"/*.changes) || { echo "FAIL: no .changes in $results"; rm -rf "$work"; return 1; }
  mkdir -p "$work/binary-only"
  sed '/\.dsc$/d' "$changes" >"$work/binary-only/$(basename "$changes")"
  dsc=$(ls "$results"/*.dsc) || { echo "FAIL: no source package in $results"; rm -rf "$work"; return 1; }
  version=$(basename "$dsc" .dsc)
  version=${version#*_}
  deb=$results/gridtools_${version}_$arch.deb
  must_fail "a .changes without its source package" "names no source package" \
    check_changes "$work/binary-only/$(basename "$changes")" || status=1
  mkdir -p "$work/without-deb"
  grep -vF " $(basename "$deb")" "$changes" >"$work/without-deb/$(basename "$changes")"
  cp "$dsc" "$results"/*.tar.* "$work/without-deb/" 2>/dev/null || true
  must_fail "a .changes that does not name the binary package" "does not name $(basename "$deb")" \
    check_source_build "$work/without-deb/$(basename "$changes")" "$deb" "$arch" || status=1

  remade_source_package "$dsc" "$work/unchanged" "" || status=1
  check_changes "$work/unchanged/gridtools_${version}_source.changes" \
    >"$work/unchanged.log" 2>&1 &&
    echo "ok: the source package built again passes the check its controls fail" ||
    { cat "$work/unchanged.log"; echo "FAIL: the source package built again fails check_changes"; status=1; }
  local n=0 name edit reason
  for row in "no Standards-Version|/^Standards-Version:/d|E: gridtools source: required-field .*Standards-Version" \
    "a build dependency lintian warns about|s/^Build-Depends: /&dh-autoreconf, /|W: gridtools source: useless-autoreconf-build-depends"; do
    n=$((n + 1))
    IFS='|' read -r name edit reason <<<"$row"
    remade_source_package "$dsc" "$work/$n" "$edit" || { status=1; continue; }
    must_fail "a source package with $name" "^FAIL: lintian .*$reason" \
      check_changes "$work/$n/gridtools_${version}_source.changes" || status=1
  done
  rm -rf "$work"
  return $status
}

# check_zip_controls BUILD_DIR: the .zip's programs are compared with a strip made later, so
# two strips a second apart (which differ in the link time and checksum their PE headers are
# stamped with) must pass that compare; a .zip whose gridgen.exe is its gridcount.exe, and a
# strip with one byte changed just past its link time, must fail it.
check_zip_controls() {
  local build=$1 zip work name status=0 header said
  zip=$(ls "$build"/gridtools-*.zip) || { echo "FAIL: no .zip in $build for the controls"; return 1; }
  name=$(basename "$zip" .zip)
  work=$(mktemp -d)
  stripped_install "$build" "$work/first" && sleep 1.1 && stripped_install "$build" "$work/second" ||
    { rm -rf "$work"; return 1; }
  if same_programs "$work/first" "$work/second" .exe >"$work/said"; then
    cmp -s "$work/first/gridgen.exe" "$work/second/gridgen.exe" && said="the same bytes" ||
      said="other bytes"
    echo "ok: two strips a second apart ($said) are the same programs"
  else
    cat "$work/said"
    echo "FAIL: control two strips a second apart: the compare of programs tells them apart"
    status=1
  fi

  mkdir -p "$work/tree" "$work/swapped"
  unzip -q "$zip" -d "$work/tree"
  cp "$work/tree/$name/gridcount.exe" "$work/tree/$name/gridgen.exe"
  (cd "$work/tree" && cmake -E tar cf "$work/swapped/$name.zip" --format=zip "$name")
  must_fail "a .zip whose gridgen.exe is its gridcount.exe" 'gridgen\.exe is not ' \
    check_zip "$build" "$work/swapped/$name.zip" || status=1

  header=$(pe_header "$work/first/gridgen.exe")
  printf '\125' | dd of="$work/second/gridgen.exe" bs=1 seek=$((header + 12)) conv=notrunc 2>/dev/null
  must_fail "a strip with a byte changed past its link time" 'gridgen\.exe is not ' \
    same_programs "$work/first" "$work/second" .exe || status=1
  rm -rf "$work"
  return $status
}
