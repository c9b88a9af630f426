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
  # Debian's name for the machine: a cross build's toolchain file names it, a native build
  # asks dpkg. Without a name no .deb is made: it would be named for the wrong machine.
  if(NOT GRIDTOOLS_DEB_ARCH AND NOT CMAKE_CROSSCOMPILING)
    find_program(GRIDTOOLS_DPKG dpkg)
    if(GRIDTOOLS_DPKG)
      execute_process(COMMAND ${GRIDTOOLS_DPKG} --print-architecture
                      OUTPUT_VARIABLE GRIDTOOLS_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
  endif()
  if(GRIDTOOLS_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GRIDTOOLS_DEB_ARCH})
  else()
    message(WARNING "No Debian architecture for this build, so no .deb: a cross build's "
                    "toolchain file names it in GRIDTOOLS_DEB_ARCH")
    set(CPACK_GENERATOR TGZ)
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
