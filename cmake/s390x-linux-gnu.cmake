# Cross build for IBM Z Linux, a big-endian 64-bit machine, with Debian's
# g++-s390x-linux-gnu; the programs and tests run under qemu-user (package qemu-user):
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(GRIDTOOLS_TRIPLET s390x-linux-gnu)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH s390x)
set(GRIDTOOLS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
