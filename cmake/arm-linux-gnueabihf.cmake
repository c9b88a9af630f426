# Cross build for 32-bit ARM Linux (ARMv7 with hardware floating point, Debian armhf) with
# Debian's g++-arm-linux-gnueabihf; the programs and tests run under qemu-user (package
# qemu-user):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# The processor is named as CMake names it on an ARMv7 machine (uname -m), unless the
# configure step names it otherwise: -DCMAKE_SYSTEM_PROCESSOR=armv8l or aarch64 builds as a
# 32-bit system on an AArch64 kernel sees itself. The kernels are the portable ones either
# way: the NEON kernel is AArch64's.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT CMAKE_SYSTEM_PROCESSOR)
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
endif()
set(GRIDTOOLS_TRIPLET arm-linux-gnueabihf)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH armhf)
set(GRIDTOOLS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
