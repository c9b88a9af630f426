# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. The programs are linked
# statically, so they run natively on an x86-64 Linux without 32-bit libraries installed,
# and no emulator stands between a test and the program (whose name is then its own):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GRIDTOOLS_TRIPLET i686-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
