# The counting kernels of gridcount: the scalar reference everywhere, vector kernels on x86
# with their own instruction-set flags (never -march=native), chosen at run time.
set(GRIDCOUNT_KERNEL_SOURCES gridcount/count_scalar.cc)
if(GRIDTOOLS_X86)
  list(APPEND GRIDCOUNT_KERNEL_SOURCES
    gridcount/count_sse2.cc
    gridcount/count_avx2.cc
    gridcount/count_avx512.cc
    gridcount/count_select_x86.cc)
  set_source_files_properties(gridcount/count_sse2.cc PROPERTIES COMPILE_OPTIONS "-msse2")
  # Every AVX2 CPU has POPCNT too; the dispatcher checks all four before it calls this file.
  set_source_files_properties(gridcount/count_avx2.cc PROPERTIES
    COMPILE_OPTIONS "-mavx2;-mbmi;-mbmi2;-mpopcnt")
  set_source_files_properties(gridcount/count_avx512.cc PROPERTIES
    COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx512vl;-mavx2;-mbmi;-mbmi2;-mpopcnt")
else()
  list(APPEND GRIDCOUNT_KERNEL_SOURCES gridcount/count_select_portable.cc)
endif()
