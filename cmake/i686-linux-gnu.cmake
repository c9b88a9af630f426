# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. The programs are linked
# as on a Debian i386 system, against its shared C library (the C++ and GCC runtimes linked
# in, as on the other Linux machines):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# They run natively where the kernel runs 32-bit programs and the machine has the 32-bit C
# and C++ libraries (libc6-i386, lib32stdc++6 on x86-64 Debian). Some x86-64 kernels are
# built without 32-bit support (every 32-bit program then fails with "Exec format error");
# there, or without those libraries, qemu-i386 (package qemu-user) runs them with the cross
# compiler's own libraries. -DGRIDTOOLS_I686_NATIVE=OFF takes qemu-i386 anyway.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GRIDTOOLS_TRIPLET i686-linux-gnu)
# Debian's name for the machine, which its .deb carries.
set(GRIDTOOLS_DEB_ARCH i386)

# Asked once, when the build folder is configured; the checks CMake compiles inherit it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRIDTOOLS_I686_NATIVE)
if(NOT DEFINED GRIDTOOLS_I686_NATIVE)
  # A dynamic program that needs the C++ library, as the unit tests do: it starts only where
  # both the kernel and the machine's 32-bit libraries let it.
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/i686-native-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cc
       "#include <string>\nint main(int argc, char**) { return std::to_string(argc) == \"1\" ? 0 : 1; }\n")
  execute_process(
    COMMAND ${GRIDTOOLS_TRIPLET}-g++ -o ${probe_dir}/probe ${probe_dir}/probe.cc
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
  # The loader reads the machine's library cache, which on x86-64 lists the machine's own
  # 32-bit libraries (libc6-i386) when they are installed; the search path puts the cross
  # libraries first, so that the loader and the C library always come from one build.
  set(GRIDTOOLS_QEMU_OPTIONS -E LD_LIBRARY_PATH=/lib)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
