# Writes OUT, a header that defines GRIDTOOLS_BENCH_SOURCE as `git describe --always --dirty`
# of SOURCE at this build, rewriting it only when that changed: the benchmark programs say
# which source they were built from (bench/bench_environment.cc).
#   cmake -DSOURCE=DIR -DOUT=FILE -P source_id.cmake
execute_process(COMMAND git -C "${SOURCE}" describe --always --dirty
                OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR described STREQUAL "")
  set(described "not a git checkout")
endif()
set(text "#define GRIDTOOLS_BENCH_SOURCE \"${described}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
