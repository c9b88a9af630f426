# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. The programs are linked
# statically, so they run on an x86-64 Linux without 32-bit libraries installed:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# They run natively where the kernel runs 32-bit programs. Some x86-64 kernels are built
# without that (every 32-bit program then fails with "Exec format error"); there qemu-i386
# (package qemu-user) runs them. -DGRIDTOOLS_I686_NATIVE=OFF takes qemu-i386 anyway.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GRIDTOOLS_TRIPLET i686-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Asked once, when the build folder is configured; the checks CMake compiles inherit it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRIDTOOLS_I686_NATIVE)
if(NOT DEFINED GRIDTOOLS_I686_NATIVE)
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/i686-native-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(
    COMMAND ${GRIDTOOLS_TRIPLET}-gcc -static -o ${probe_dir}/probe ${probe_dir}/probe.c
    RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(ran "not built")
  if(built EQUAL 0)
    execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(ran STREQUAL "0")
    set(native ON)
  else()
    set(native OFF)
    message(STATUS "This machine runs no 32-bit program (${ran}): i686 programs run under qemu-i386")
  endif()
  set(GRIDTOOLS_I686_NATIVE ${native} CACHE BOOL
      "Whether this machine runs the i686 programs itself (OFF: under qemu-i386)")
endif()
if(NOT GRIDTOOLS_I686_NATIVE)
  set(GRIDTOOLS_QEMU qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
