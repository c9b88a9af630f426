# The counting kernels of gridcount: the scalar reference everywhere; vector kernels on x86
# with their own instruction-set flags (never -march=native), chosen at run time, and on
# AArch64, whose Advanced SIMD every CPU has. GRIDTOOLS_VECTOR_KERNELS=OFF leaves the scalar
# reference alone on any system, as the yardstick the vector kernels are measured against.
set(GRIDCOUNT_KERNEL_SOURCES gridcount/count_scalar.cc)
if(GRIDTOOLS_VECTOR_KERNELS AND GRIDTOOLS_X86)
  list(APPEND GRIDCOUNT_KERNEL_SOURCES
    gridcount/count_sse2.cc
    gridcount/count_avx2.cc
    gridcount/count_avx512.cc
    gridcount/count_select_x86.cc
    gridcount/count_fastest.cc)
  set_source_files_properties(gridcount/count_sse2.cc PROPERTIES COMPILE_OPTIONS "-msse2")
  # Every AVX2 CPU has POPCNT too; the dispatcher checks all four before it calls this file.
  set_source_files_properties(gridcount/count_avx2.cc PROPERTIES
    COMPILE_OPTIONS "-mavx2;-mbmi;-mbmi2;-mpopcnt")
  set_source_files_properties(gridcount/count_avx512.cc PROPERTIES
    COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx512vl;-mavx2;-mbmi;-mbmi2;-mpopcnt")
  # GRIDTOOLS_AVX512=OFF keeps the AVX-512 kernel built but unused, as on a CPU without it.
  set_source_files_properties(gridcount/count_select_x86.cc PROPERTIES
    COMPILE_DEFINITIONS "GRIDTOOLS_AVX512=$<BOOL:${GRIDTOOLS_AVX512}>")
elseif(GRIDTOOLS_VECTOR_KERNELS AND GRIDTOOLS_ARM64)
  list(APPEND GRIDCOUNT_KERNEL_SOURCES
    gridcount/count_neon.cc
    gridcount/count_select_arm64.cc
    gridcount/count_fastest.cc)
else()
  list(APPEND GRIDCOUNT_KERNEL_SOURCES gridcount/count_select_portable.cc)
endif()
