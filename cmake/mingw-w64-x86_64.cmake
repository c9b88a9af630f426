# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads g++):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe carries its C and C++ runtimes, so it runs alone on any Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests built here run under Wine when one is installed.
find_program(GRIDTOOLS_WINE wine)
if(GRIDTOOLS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GRIDTOOLS_WINE})
endif()
