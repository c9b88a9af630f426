# Cross build for 64-bit RISC-V Linux (RV64GC, Debian riscv64) with Debian's
# g++-riscv64-linux-gnu; the programs and tests run under qemu-user (package qemu-user):
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
# The processor is named as CMake names it on a RISC-V machine (uname -m).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(GRIDTOOLS_TRIPLET riscv64-linux-gnu)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH riscv64)
set(GRIDTOOLS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
