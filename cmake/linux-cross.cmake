# What the Linux cross toolchain files share: Debian's cross compilers for
# GRIDTOOLS_TRIPLET, its target libraries, and qemu-user (GRIDTOOLS_QEMU, when set, with
# GRIDTOOLS_QEMU_OPTIONS) as the emulator that CTest and the end-to-end tests start the
# target's programs through.
set(CMAKE_C_COMPILER ${GRIDTOOLS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GRIDTOOLS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${GRIDTOOLS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(GRIDTOOLS_QEMU)
  find_program(GRIDTOOLS_QEMU_PATH ${GRIDTOOLS_QEMU})
  if(GRIDTOOLS_QEMU_PATH)
    # -L: where the target's dynamic loader and shared libraries are found; then what the
    # toolchain file adds (GRIDTOOLS_QEMU_OPTIONS).
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GRIDTOOLS_QEMU_PATH} -L /usr/${GRIDTOOLS_TRIPLET}
        ${GRIDTOOLS_QEMU_OPTIONS})
  endif()
endif()
