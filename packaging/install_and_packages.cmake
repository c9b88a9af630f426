# cmake --install build --prefix P puts P/bin/gridgen and P/bin/gridcount, with their manual
# pages, the README, the failure table, copyright and changelog where Debian keeps them; on
# Windows P/gridgen.exe and P/gridcount.exe beside README.txt and LICENSE.txt. cpack --config
# build/CPackConfig.cmake makes a .tar.gz and a .deb on Linux, a .zip on Windows.
# Included by the root CMakeLists.txt: relative paths here are from the root folder.
include(GNUInstallDirs)
# The files made from the sources below are made when configuring, so that an install after
# building only the programs finds them; a change to a source configures again.
set(GRIDTOOLS_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
if(WIN32)
  # One folder holds all a Windows user needs: the programs and two texts that Notepad
  # shows as they are meant, with CR LF line ends.
  install(TARGETS gridgen gridcount RUNTIME DESTINATION .)
  include(packaging/plain_text.cmake)
  GridtoolsWindowsReadme(${GRIDTOOLS_PACKAGING_DIR}/README.txt
                         ${CMAKE_SOURCE_DIR}/packaging/windows_readme.txt
                         ${CMAKE_SOURCE_DIR}/docs/failures.md ${PROJECT_VERSION})
  GridtoolsCrlfCopy(${CMAKE_SOURCE_DIR}/LICENSE ${GRIDTOOLS_PACKAGING_DIR}/LICENSE.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/plain_text.cmake
               packaging/windows_readme.txt docs/failures.md LICENSE)
  install(FILES ${GRIDTOOLS_PACKAGING_DIR}/README.txt ${GRIDTOOLS_PACKAGING_DIR}/LICENSE.txt
          DESTINATION .)
else()
  install(TARGETS gridgen gridcount RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped program also loses the compilers' notes, as in Debian's own packages.
  set(GRIDTOOLS_STRIP_SECTIONS --remove-section=.comment --remove-section=.note)
  list(JOIN GRIDTOOLS_STRIP_SECTIONS " " strip_sections)
  foreach(program gridgen gridcount)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" ${strip_sections}
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endforeach()
  # Compressed as Debian wants them (gzip -9n: no name or time in the header, so the same
  # bytes on every build).
  find_program(GRIDTOOLS_GZIP gzip REQUIRED)
  function(gridtools_gzip source gzipped)
    get_filename_component(dir ${GRIDTOOLS_PACKAGING_DIR}/${gzipped} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${GRIDTOOLS_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${source}
                    OUTPUT_FILE ${GRIDTOOLS_PACKAGING_DIR}/${gzipped} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  gridtools_gzip(docs/gridgen.1 man/gridgen.1.gz)
  gridtools_gzip(docs/gridcount.1 man/gridcount.1.gz)
  gridtools_gzip(debian/changelog doc/changelog.gz)
  gridtools_gzip(README.md doc/README.md.gz)
  gridtools_gzip(docs/failures.md doc/failures.md.gz)
  install(FILES ${GRIDTOOLS_PACKAGING_DIR}/man/gridgen.1.gz
                ${GRIDTOOLS_PACKAGING_DIR}/man/gridcount.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES debian/copyright ${GRIDTOOLS_PACKAGING_DIR}/doc/changelog.gz
                ${GRIDTOOLS_PACKAGING_DIR}/doc/README.md.gz
                ${GRIDTOOLS_PACKAGING_DIR}/doc/failures.md.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME gridtools)
set(CPACK_PACKAGE_VENDOR "the gridtools authors")
# Build folders configured before keep the earlier default, which Debian's checker rejects.
if(CPACK_PACKAGE_CONTACT STREQUAL "gridtools maintainers <gridtools@localhost>")
  unset(CPACK_PACKAGE_CONTACT CACHE)
endif()
set(CPACK_PACKAGE_CONTACT "gridtools maintainers <maintainers@gridtools.example.org>" CACHE STRING
    "Who answers for the packages (the .deb's Maintainer field)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fixed test file and brute-force counts for 2-D pattern counting")
# Lines under 80 characters, as the .deb's description shows them.
set(CPACK_PACKAGE_DESCRIPTION [[
Reference data for a two-dimensional pattern-counting task. A test case is
a small grid of byte values, the Pattern, and a large one, the Image; its
answer is the number of places where the Pattern occurs in the Image.
.
gridgen writes the test file trel.inp: eleven fixed test cases, the same
24170359 bytes on every run. gridcount reads it and counts each case's
Pattern in its Image by brute force, with vector routines picked at run
time, writing one count per case to trel.sol.]])
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
# Stamps every file with the changelog's latest date, gives every folder mode 755, puts the
# README and LICENSE at the top of the .tar.gz and works out a cross build's dependencies,
# once the files are staged.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/cpack_pre_build.cmake)
set(CPACK_GRIDTOOLS_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
# An archive unpacks into one folder named as the archive is.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # What a reader of the unpacked .tar.gz sees first, beside bin/ and share/.
  set(CPACK_GRIDTOOLS_ARCHIVE_TOP_FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Debian's name for the machine: CPack asks dpkg on a native build; a cross build must say
  # it, from the processor its toolchain file names.
  set(GRIDTOOLS_DEB_ARCH_aarch64 arm64)
  set(GRIDTOOLS_DEB_ARCH_arm64 arm64)
  set(GRIDTOOLS_DEB_ARCH_x86_64 amd64)
  set(GRIDTOOLS_DEB_ARCH_AMD64 amd64)
  set(GRIDTOOLS_DEB_ARCH_s390x s390x)
  set(GRIDTOOLS_DEB_ARCH_i686 i386)
  set(GRIDTOOLS_DEB_ARCH_i386 i386)
  set(GRIDTOOLS_DEB_ARCH_riscv64 riscv64)
  set(GRIDTOOLS_DEB_ARCH_ppc64le ppc64el)
  # 32-bit ARM with the hard-float calling convention, the only one our toolchains build for;
  # such a system on an AArch64 kernel may name its processor armv8l or aarch64.
  set(GRIDTOOLS_DEB_ARCH_armv7l armhf)
  set(GRIDTOOLS_DEB_ARCH_armv8l armhf)
  set(GRIDTOOLS_DEB_ARCH_arm armhf)
  if(CMAKE_CROSSCOMPILING)
    set(deb_arch ${GRIDTOOLS_DEB_ARCH_${CMAKE_SYSTEM_PROCESSOR}})
    if(deb_arch STREQUAL "arm64" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(deb_arch armhf)
    endif()
    if(deb_arch)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
    else()
      # A .deb would take the build machine's name, over another machine's programs.
      message(WARNING "No Debian architecture for the processor ${CMAKE_SYSTEM_PROCESSOR}, "
                      "so no .deb: add its GRIDTOOLS_DEB_ARCH_ line in ${CMAKE_CURRENT_LIST_FILE}")
      set(CPACK_GENERATOR TGZ)
    endif()
  endif()
  if(GRIDTOOLS_STATIC)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  elseif(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps reads only the host's libraries: the dependencies come from the symbol
    # versions that the staged programs import, read with the target's readelf.
    set(CPACK_GRIDTOOLS_READELF ${CMAKE_READELF})
    set(CPACK_GRIDTOOLS_BINDIR ${CMAKE_INSTALL_BINDIR})
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  if(GRIDTOOLS_STATIC_PIE)
    # The .deb's programs are the twins that share the C library, stripped as CPack strips
    # the installed ones.
    set(CPACK_GRIDTOOLS_DEB_PROGRAMS ${GRIDTOOLS_SHARED_LIBC_DIR}/gridgen
                                     ${GRIDTOOLS_SHARED_LIBC_DIR}/gridcount)
    set(CPACK_GRIDTOOLS_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(CPACK_GRIDTOOLS_STRIP ${CMAKE_STRIP})
    set(CPACK_GRIDTOOLS_STRIP_SECTIONS ${GRIDTOOLS_STRIP_SECTIONS})
  endif()
endif()
include(CPack)
