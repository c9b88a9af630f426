# Run by CPack for each package once its files are staged (CPACK_PRE_BUILD_SCRIPTS).
# Every file and archive member is stamped with the date of the changelog's latest entry,
# unless SOURCE_DATE_EPOCH already names a time, so that two builds of one release give the
# same packages. The .tar.gz gets the README and LICENSE at its top. A build whose programs
# carry the C library gives the .deb their twins that share it. A cross build's .deb gets its
# dependencies from what its programs import.

# SecondsSince1970(CHANGELOG_TRAILER OUT): the time of a changelog entry's trailer line,
# " -- Name <address>  Thu, 17 Dec 2026 12:00:00 +0000", in seconds since 1970 (UTC).
function(SecondsSince1970 trailer out)
  if(NOT trailer MATCHES
     ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "No date in the changelog line: ${trailer}")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  set(second ${CMAKE_MATCH_6})
  set(sign ${CMAKE_MATCH_7})
  set(offset_hours ${CMAKE_MATCH_8})
  set(offset_minutes ${CMAKE_MATCH_9})
  # math() reads a number with a leading 0 as octal: the numbers go without theirs.
  foreach(name day year hour minute second offset_hours offset_minutes)
    string(REGEX REPLACE "^0+([0-9])" "\\1" ${name} ${${name}})
  endforeach()
  if(month LESS 0)
    message(FATAL_ERROR "No month in the changelog line: ${trailer}")
  endif()
  # Days since 1970-01-01 of a date in the Gregorian calendar, counted in years that begin
  # in March, so that the leap day comes last; eras of 400 years repeat exactly.
  set(march_year ${year})
  if(month LESS 2)
    math(EXPR march_year "${year} - 1")
  endif()
  math(EXPR era "${march_year} / 400")
  math(EXPR year_of_era "${march_year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 10) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}
                     - (${sign}1) * (${offset_hours} * 3600 + ${offset_minutes} * 60)")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_GRIDTOOLS_CHANGELOG}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  SecondsSince1970("${trailer}" seconds)
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
endif()

# The GCC release that brought each symbol version of libstdc++.so.6, as the library's
# ABI history lists them; Debian's libstdc++6 carries the GCC release as its version.
set(gridtools_gcc_of_GLIBCXX
  3.4=3.4.0 3.4.1=3.4.1 3.4.2=3.4.2 3.4.3=3.4.3 3.4.4=4.0.0 3.4.5=4.0.1 3.4.6=4.0.2
  3.4.7=4.0.3 3.4.8=4.1.1 3.4.9=4.2.0 3.4.10=4.3.0 3.4.11=4.4.0 3.4.12=4.4.1 3.4.13=4.4.2
  3.4.14=4.5.0 3.4.15=4.6.0 3.4.16=4.6.1 3.4.17=4.7.0 3.4.18=4.8.0 3.4.19=4.8.3
  3.4.20=4.9.0 3.4.21=5.1.0 3.4.22=6.1.0 3.4.23=7.1.0 3.4.24=7.2.0 3.4.25=8.1.0
  3.4.26=9.1.0 3.4.27=9.2.0 3.4.28=9.3.0 3.4.29=11.1.0 3.4.30=12.1.0)
set(gridtools_gcc_of_CXXABI
  1.3=3.4.0 1.3.1=4.0.0 1.3.2=4.3.0 1.3.3=4.4.0 1.3.4=4.5.0 1.3.5=4.6.0 1.3.6=4.7.0
  1.3.7=4.8.0 1.3.8=4.9.0 1.3.9=5.1.0 1.3.10=6.1.0 1.3.11=7.1.0 1.3.12=9.1.0 1.3.13=11.1.0)

# RaiseTo(VAR VERSION): VAR becomes VERSION where that is the higher.
macro(RaiseTo var version)
  if("${${var}}" STREQUAL "" OR "${version}" VERSION_GREATER "${${var}}")
    set(${var} ${version})
  endif()
endmacro()

# DebianDepends(PROGRAM...): sets CPACK_DEBIAN_PACKAGE_DEPENDS to the packages of the shared
# libraries the programs need, each at least at the version of the newest symbol version
# imported from it: libc6 (>= 2.34) for GLIBC_2.34.
function(DebianDepends)
  set(needed "")
  foreach(program ${ARGN})
    execute_process(COMMAND "${CPACK_GRIDTOOLS_READELF}" --wide --dynamic --version-info
                            "${program}"
                    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\\(NEEDED\\)[^[\n]*\\[[^]\n]+\\]" libraries "${listing}")
    foreach(library ${libraries})
      string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${library}")
      # The dynamic loader too, whose calls the unwinder in a program linked with
      # -static-libgcc imports.
      if(library MATCHES "^(lib(c|m)\\.so\\.6|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+|ld64\\.so\\.[0-9]+)$")
        set(package libc6)
      elseif(library STREQUAL "libstdc++.so.6")
        set(package libstdc++6)
      elseif(library STREQUAL "libgcc_s.so.1")
        set(package libgcc-s1)
      else()
        message(FATAL_ERROR "${program} needs ${library}, whose Debian package is not known here")
      endif()
      list(APPEND needed ${package})
    endforeach()
    string(REGEX MATCHALL "Name: (GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+" versions "${listing}")
    foreach(version ${versions})
      string(REGEX MATCH "(GLIBC|GLIBCXX|CXXABI|GCC)_([0-9.]+)" version "${version}")
      set(node ${CMAKE_MATCH_1})
      set(number ${CMAKE_MATCH_2})
      if(node STREQUAL "GLIBC")
        RaiseTo(at_least_libc6 ${number})
      elseif(node STREQUAL "GCC")
        RaiseTo(at_least_libgcc-s1 ${number})
      else()
        set(row ${gridtools_gcc_of_${node}})
        string(REPLACE "." "\\." pattern "^${number}=")
        list(FILTER row INCLUDE REGEX "${pattern}")
        if(NOT row)
          message(FATAL_ERROR "${program} imports ${node}_${number}, which is not in the table")
        endif()
        string(REGEX REPLACE ".*=" "" release "${row}")
        RaiseTo(at_least_libstdc++6 ${release})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES needed)
  list(SORT needed)
  set(depends "")
  foreach(package ${needed})
    if(at_least_${package})
      list(APPEND depends "${package} (>= ${at_least_${package}})")
    else()
      list(APPEND depends ${package})
    endif()
  endforeach()
  list(JOIN depends ", " depends)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
endfunction()

# A build whose programs carry the C library gives the .deb their twins that share it.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_GRIDTOOLS_DEB_PROGRAMS)
  foreach(program ${CPACK_GRIDTOOLS_DEB_PROGRAMS})
    get_filename_component(name "${program}" NAME)
    set(staged
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_GRIDTOOLS_BINDIR}/${name}")
    if(NOT EXISTS "${staged}")
      message(FATAL_ERROR "No ${name} staged for the .deb at ${staged}")
    endif()
    file(COPY_FILE "${program}" "${staged}")
    file(CHMOD "${staged}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    if(CPACK_STRIP_FILES)
      execute_process(COMMAND "${CPACK_GRIDTOOLS_STRIP}" "${staged}" COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND "${CPACK_GRIDTOOLS_STRIP}" ${CPACK_GRIDTOOLS_STRIP_SECTIONS}
                              "${staged}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
endif()

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_GRIDTOOLS_READELF)
  file(GLOB programs LIST_DIRECTORIES false
       "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_GRIDTOOLS_BINDIR}/*")
  DebianDepends(${programs})
  message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
endif()

if(CPACK_GENERATOR STREQUAL "TGZ")
  file(COPY ${CPACK_GRIDTOOLS_ARCHIVE_TOP_FILES} DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# The install creates folders under the umask of whoever makes the packages (700 under
# umask 077, 775 under 002), and CPack packs them with those modes; a package's folders are
# 755 whatever the umask. The files have their modes from the install rules already.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(path ${staged})
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND folders "${path}")
  endif()
endforeach()
file(CHMOD ${folders} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
