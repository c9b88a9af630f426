# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs and
# tests run under qemu-user (package qemu-user), no binfmt registration needed:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRIDTOOLS_TRIPLET aarch64-linux-gnu)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH arm64)
set(GRIDTOOLS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
