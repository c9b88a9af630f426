# What is particular to a stage, as the function its row of stages.txt names (the column "what
# it runs"); tests/stages/stage.sh sources this after lib.sh, packages.sh and cross.sh, with the
# row's facts in stage_number, stage_name, stage_builds, stage_runner, stage_deb_arch (this
# machine's where the row says native) and stage_packages, which it has installed.
source "$root/tests/stages/reproducible.sh"
source "$root/tests/stages/stage_controls.sh"


# The whole suite on Linux with g++, warnings as errors; every counting kernel the CPU runs
# among those checked, and on x86-64 the AVX-512 kernels built over SIMDe too, here and on x86
# CPU models under qemu-user; the programs built to find their image's start through the
# dynamic loader (dladdr) instead of the linker's symbol, against the end-to-end cases, whose
# failure reports must each name their check's own place; the installed programs and packages
# (lintian, the manual pages), the .deb's own programs, which share the C library where the
# others carry it, doing the main job; two builds from different folders give the same bytes;
# and, in a Debug and a Release build, no object built with an instruction set's flags shares a
# weak symbol with another object.
linux_stage() {
  cd "$root"
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  cmake --build build-test -j"$(nproc)"
  rm -rf build-test/test-facts
  ctest --test-dir build-test --output-on-failure --no-tests=error -j 4
  # On x86-64 the AVX-512 kernels' and the VBMI2 scanner's own code runs over SIMDe whatever the
  # CPU has, compared with the reference and doing the vector work of the 64-lane test rows (the
  # bit counter: ANDing bits).
  simde_rows=()
  [ "$(uname -m)" != x86_64 ] || simde_rows=(avx512-bits-simde avx512-blocks-simde avx512-vbmi2-simde)
  check_kernel_facts Linux build-test/test-facts "${simde_rows[@]}"

  # The x86 kernel table as an SSE2-only CPU, an SSE4.2 one, and AVX2's sets, whole and without
  # each one in turn that qemu-user can leave out.
  if [ "$(uname -m)" = x86_64 ]; then
    need_packages qemu-user
    source "$root/tests/stages/x86_models.sh"
    check_x86_models "$root/build-test"
  fi

  cmake -S . -B build-dladdr -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF \
    -DGRIDTOOLS_HAVE_EHDR_START=OFF -DGRIDTOOLS_SHARED_LIBC=ON >/dev/null
  cmake --build build-dladdr -j"$(nproc)" --target gridgen gridcount
  nm -D build-dladdr/gridcount | grep -q ' dladdr' || { echo "FAIL: build-dladdr does not use dladdr"; exit 1; }
  bash tests/cases/run.sh --jobs 4 build-dladdr | grep -v '^ok: '

  # The benchmarks are built, not run, so that a change cannot leave them broken unseen.
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF \
    -DGRIDTOOLS_BENCH=ON >/dev/null
  cmake --build build-bench -j"$(nproc)"

  # ---- instruction sets kept apart ----
  # No weak symbol that an object built with an instruction set's flags defines is defined in
  # another object, so the linker cannot take an AVX2 copy for code every CPU runs: in the
  # Release build above and in a Debug build, which makes an out-of-line copy of every inline
  # function called (tests/stages/isa_symbols.sh). AArch64's vector folder needs no flags.
  if [ "$(uname -m)" = x86_64 ]; then
    source "$root/tests/stages/isa_symbols.sh"
    cmake -S . -B build-isa-debug -DCMAKE_BUILD_TYPE=Debug -DGRIDTOOLS_WERROR=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    cmake --build build-isa-debug -j"$(nproc)"
    check_isa_symbols build-test
    check_isa_symbols build-isa-debug
  fi
  # ---- end of instruction sets kept apart ----

  check_packages build-test "" "" "$stage_deb_arch"
  # What is the same on every machine, here alone.
  check_package_texts build-test
  check_reproducible "$root/build-test"

  # Controls made wrong on purpose, one for each kind of comparison the checks above make: a
  # check weakened so that it passes one fails this stage.
  check_kernel_fact_controls build-test/test-facts "${simde_rows[@]}"
  bash tests/cases/controls.sh build-test
  check_package_controls build-test "$stage_deb_arch"
  check_reproducible_controls build-test build-dladdr
  if [ "$(uname -m)" = x86_64 ]; then
    check_x86_model_controls "$root/build-test"
    check_isa_symbols_controls
    check_x86_model_set_controls "$root/build-test"
  fi
}

# The Debian source package (debian/), built as Debian's build machines build it:
# dpkg-buildpackage from a copy of the working tree, without a network, with the build type
# None, the flags of dpkg-buildflags and the native suite run by dh_auto_test; lintian on the
# .changes (source and binary packages) without an error or a warning; the binary package
# checked as the CPack one is, and the same bytes again from a second build at another path
# that skips the tests (nocheck); controls that the comparison and the .changes check must
# fail; then the package's autopkgtest, against the package installed on this machine
# (autopkgtest's null server), which removes it again afterwards.
debian_stage() {
  arch=$stage_deb_arch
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
}

# The whole suite built with clang under AddressSanitizer and UndefinedBehaviorSanitizer. Any
# report fails the stage: in a test, in a program that a test runs (whose standard error the
# test does not keep), anywhere.
sanitizers_stage() {
  cd "$root"
  flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRIDTOOLS_WERROR=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  cmake --build build-sanitize -j"$(nproc)"

  # Reports go to files as well, and a sanitizer's exit status is none that a test expects.
  reports=$(mktemp -d)
  chmod 1777 "$reports"  # a test runs gridgen as an ordinary user too
  trap 'rm -rf "$reports"' EXIT
  export ASAN_OPTIONS="log_path=$reports/asan:exitcode=86:detect_leaks=1"
  export UBSAN_OPTIONS="log_path=$reports/ubsan:exitcode=87:halt_on_error=1:print_stacktrace=1"
  status=0
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j 4 || status=1
  if compgen -G "$reports/*" >/dev/null; then
    echo "sanitizer reports:" >&2
    cat "$reports"/* >&2
    status=1
  fi
  exit $status
}

# Bounded libFuzzer sessions on gridcount's reading, loading and counting, and on its cell
# readers alone (clang, with AddressSanitizer and UndefinedBehaviorSanitizer). They fail on
# any crash, hang, sanitizer report, or disagreement between the counting kernels or between
# the cell readers. An input that fails is kept in fuzz-artifacts/; add it to
# tests/fuzz/regressions/ (or tests/fuzz/read_cells_corpus/), where ctest replays it from then on.
fuzz_stage() {
  cd "$root"
  seconds=${FUZZ_SECONDS:-100}
  read_cells_seconds=${READ_CELLS_FUZZ_SECONDS:-60}
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF -DGRIDTOOLS_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags"
  cmake --build build-fuzz -j"$(nproc)" --target gridcount_fuzz read_cells_fuzz

  # New inputs go to scratch corpora; the committed seeds are only read.
  corpus=$(mktemp -d)
  cells_corpus=$(mktemp -d)
  trap 'rm -rf "$corpus" "$cells_corpus"' EXIT
  mkdir -p fuzz-artifacts
  build-fuzz/gridcount_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ \
    "$corpus" tests/fuzz/corpus tests/fuzz/regressions
  build-fuzz/read_cells_fuzz -max_total_time="$read_cells_seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ \
    "$cells_corpus" tests/fuzz/read_cells_corpus
}

# The Windows programs, cross-built with mingw-w64 and run under Wine in a throwaway prefix:
# the end-to-end cases (every platform's and the Windows ones: file sharing) and the portable
# unit tests, every counting kernel the CPU has and the every-call fault sweep over the Win32
# layer among them; the installed programs and the .zip.
windows_stage() {
  cd "$root"

  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$stage_builds" \
    -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
  cmake --build build-win -j"$(nproc)"

  windows=$root/build-win
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix WINEDEBUG=-all
  # A crash must not start Wine's debugger, which writes to the program's output.
  export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
  # One server for the whole stage, so that no program waits for it to start or end.
  mkdir -p "$WINEPREFIX"
  wineserver -p60
  echo "creating a Wine prefix"
  wineboot -i >/dev/null 2>&1 || true

  failures=0
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

  # The end-to-end cases and the portable unit tests.
  rm -rf build-win/test-facts
  ctest --test-dir build-win --output-on-failure --no-tests=error -j 2 || fail "tests under Wine"
  # The Windows build must check every kernel that its table lists on this CPU.
  check_kernel_facts "Windows under Wine" build-win/test-facts || fail "kernels under Wine"

  # The installed programs and the .zip.
  check_packages "$windows" "$stage_runner" .exe "" || fail "install or package of the Windows build"
  check_zip_controls "$windows" || fail "controls of the .zip's check"

  if [ "$failures" -ne 0 ]; then
    echo "$failures Windows check(s) failed"
    exit 1
  fi
  echo "all Windows checks passed"
}

# 32-bit x86 Linux, cross-built: the programs carry the C library (-static-pie), the tests
# and the .deb's programs link against the target's shared one, as Debian i386 runs them:
# the suite, every counting kernel the CPU has, and the same bytes as the x86-64 programs.
# The programs run natively where this kernel runs 32-bit programs (with the machine's
# 32-bit libraries, installed here on x86-64), else under qemu-i386 with the cross
# compiler's libraries; GRIDTOOLS_I686_NATIVE=OFF takes qemu-i386 on any machine, as a
# kernel without 32-bit support would.
i686_stage() {
  if [ "$(dpkg --print-architecture)" = amd64 ] && [ "${GRIDTOOLS_I686_NATIVE:-}" != OFF ]; then
    need_packages libc6-i386 lib32stdc++6
  fi
  # Build folders configured when the programs were linked statically keep -static otherwise.
  cross_cmake_args=(-UCMAKE_EXE_LINKER_FLAGS)
  if [ -n "${GRIDTOOLS_I686_NATIVE:-}" ]; then
    cross_cmake_args+=(-DGRIDTOOLS_I686_NATIVE="$GRIDTOOLS_I686_NATIVE")
  else
    # A build folder from another machine (or an earlier forced run) must ask again.
    cross_cmake_args+=(-UGRIDTOOLS_I686_NATIVE)
  fi
  cross_stage
}

# 32-bit ARM Linux (armhf), cross-built and run under qemu-user: the suite on a 32-bit
# machine whose char is unsigned, with the portable kernels, and the same bytes as the
# x86-64 programs. Built again as a 32-bit system on an AArch64 kernel sees itself (its
# processor named aarch64), the programs are the same, byte for byte: AArch64's NEON kernel
# is not theirs, and the .deb that build packs is still armhf's.
armhf_stage() {
  cross_stage

  # check_built_on_aarch64 SUITE_BUILD BUILD: BUILD is configured for the processor aarch64, its
  # programs are SUITE_BUILD's, byte for byte, and the .deb it packed is for armhf and named so.
  check_built_on_aarch64() {
    local suite=$1 build=$2 processor program deb arch status=0
    processor=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeSystem.cmake)
    [ "$processor" = aarch64 ] ||
      { echo "FAIL: $build is configured for the processor ${processor:-none}, not aarch64"; return 1; }
    for program in gridgen gridcount; do
      cmp -s "$suite/$program" "$build/$program" ||
        { echo "FAIL: $program built as on an AArch64 kernel is not the suite's"; status=1; }
    done
    deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb in $build"; return 1; }
    arch=$(dpkg-deb -f "$deb" Architecture)
    [ "$arch" = armhf ] || { echo "FAIL: the .deb built as on an AArch64 kernel is for $arch, not armhf"; status=1; }
    check_deb_name "$deb" armhf || status=1
    return $status
  }

  on_aarch64="build-armhf-on-aarch64"
  cmake -S . -B "$on_aarch64" -DCMAKE_TOOLCHAIN_FILE="$stage_builds" \
    -DCMAKE_SYSTEM_PROCESSOR=aarch64 -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON \
    -DGRIDTOOLS_TESTS=OFF >/dev/null
  cmake --build "$on_aarch64" -j"$(nproc)" >/dev/null
  rm -f "$on_aarch64"/gridtools[-_]*.{tar.gz,deb}
  (cd "$on_aarch64" && cpack >cpack.log 2>&1) || { cat "$on_aarch64/cpack.log"; echo "FAIL: cpack in $on_aarch64"; exit 1; }
  check_built_on_aarch64 build-armhf "$on_aarch64" || exit 1
  echo "ok: the programs built as on an AArch64 kernel are the suite's, byte for byte, and its .deb is for armhf"

  # Controls: the suite's own build in place of the one on AArch64, and that build with one
  # thing wrong (its .deb's architecture, the .deb's name, its gridcount) as the table says.
  status=0
  must_fail "the suite's own build" "is configured for the processor armv7l, not aarch64" \
    check_built_on_aarch64 build-armhf build-armhf || status=1
  deb=$(ls "$on_aarch64"/gridtools_*.deb)
  version=$(dpkg-deb -f "$deb" Version)
  for row in "a .deb for arm64|arm64|armhf|gridcount|for arm64, not armhf" \
    "a .deb named for arm64|armhf|arm64|gridcount|is not named as Debian names packages" \
    "a gridcount that is its gridgen|armhf|armhf|gridgen|gridcount built as on an AArch64 kernel is not the suite's"; do
    IFS='|' read -r name field_arch name_arch as_gridcount reason <<<"$row"
    wrong=$(mktemp -d)
    mkdir -p "$wrong/CMakeFiles/system"
    cp "$on_aarch64"/CMakeFiles/*/CMakeSystem.cmake "$wrong/CMakeFiles/system/"
    cp "$on_aarch64/gridgen" "$wrong/gridgen"
    cp "$on_aarch64/$as_gridcount" "$wrong/gridcount"
    remade_deb "$deb" "$wrong/gridtools_${version}_$name_arch.deb" Architecture "$field_arch"
    must_fail "$name" "$reason" check_built_on_aarch64 build-armhf "$wrong" || status=1
    rm -rf "$wrong"
  done
  exit $status
}
