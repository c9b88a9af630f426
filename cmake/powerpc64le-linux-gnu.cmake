# Cross build for 64-bit little-endian POWER Linux (Debian ppc64el) with Debian's
# g++-powerpc64le-linux-gnu; the programs and tests run under qemu-user (package qemu-user):
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc64le-linux-gnu.cmake
# The processor is named as CMake names it on such a machine (uname -m), not by the triplet.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(GRIDTOOLS_TRIPLET powerpc64le-linux-gnu)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH ppc64el)
set(GRIDTOOLS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
