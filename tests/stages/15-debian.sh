#!/usr/bin/env bash
# The Debian source package (debian/), built as Debian's build machines build it:
# dpkg-buildpackage from a copy of the working tree, without a network, with the build type
# None, the flags of dpkg-buildflags and the native suite run by dh_auto_test; lintian on the
# .changes (source and binary packages) without an error or a warning; the binary package
# checked as the CPack one is, and the same bytes again from a second build at another path
# that skips the tests (nocheck); controls that the comparison and the .changes check must
# fail; then the package's autopkgtest, against the package installed on this machine
# (autopkgtest's null server), which removes it again afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reproducible.sh"
source "$(dirname "${BASH_SOURCE[0]}")/stage_controls.sh"
need_packages g++ cmake make dpkg-dev debhelper libgtest-dev googletest lintian man-db \
  groff-base autopkgtest
arch=$(dpkg --print-architecture)
[ "$arch" != amd64 ] || need_packages libsimde-dev
cd "$root"
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian builds its packages without a network: so do these, where this machine lets a
# process have a network namespace of its own (which has none).
offline=
if unshare -n true 2>/dev/null; then
  offline="unshare -n"
else
  echo "no network namespace here: the package builds with the network this machine has"
fi

# build_source_package DIR [DPKG_BUILDPACKAGE_OPTION...]: the working tree (the files git
# tracks or would add) copied to DIR/gridtools-VERSION and built there; the results land in DIR.
build_source_package() {
  local dir=$1 src=$1/gridtools-$version
  shift
  copy_work_tree "$src"
  (cd "$src" && $offline dpkg-buildpackage -us -uc "$@") >"$dir/build.log" 2>&1 ||
    { tail -n 60 "$dir/build.log"; echo "FAIL: dpkg-buildpackage $* in $src"; return 1; }
}

status=0
build_source_package "$work/one"
echo "built: $(cd "$work/one" && ls -- *.dsc *.changes *.deb | xargs)"
sed -n '/tests passed, /p; /^Total Test time/p' "$work/one/build.log"
grep -q '100% tests passed' "$work/one/build.log" || { echo "FAIL: dh_auto_test ran no passing suite"; status=1; }
changes=$work/one/gridtools_${version}_${arch}.changes
deb=$work/one/gridtools_${version}_${arch}.deb
check_source_build "$changes" "$deb" "$arch" || status=1

# The same binary packages from another folder, built without the tests.
DEB_BUILD_OPTIONS=nocheck build_source_package "$work/two/at/another/path" -b || status=1
compare_debs "$work/one" "$work/two/at/another/path" || status=1

# Controls made wrong on purpose: binary packages of other bytes, which the comparison must
# tell apart, and source packages with what lintian reports, which the .changes check fails.
check_debian_controls "$work/one" "$arch" || status=1

# autopkgtest installs the package here, so it must not replace one that is installed.
if [ -n "$(missing_packages gridtools)" ]; then
  # It installs through apt and dpkg: one at a time with the stages' own installs.
  (flock 9 && autopkgtest --output-dir "$work/autopkgtest" "$changes" -- null) \
    9>"$apt_lock" >"$work/autopkgtest.log" 2>&1 ||
    { cat "$work/autopkgtest.log"; echo "FAIL: autopkgtest"; status=1; }
  cat "$work/autopkgtest/summary" 2>/dev/null || true
  (flock 9 && dpkg --purge gridtools >/dev/null) 9>"$apt_lock" ||
    { echo "FAIL: the tested package could not be removed again"; status=1; }
else
  echo "FAIL: gridtools is installed on this machine: autopkgtest would replace it"
  status=1
fi

[ "$status" = 0 ] && echo "all Debian package checks passed"
exit $status
