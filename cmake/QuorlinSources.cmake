# The variant kinds of this build, read from frame/variants.inc (one
# VARIANT(Name, builds, needs, "flags") row per line), and
#
# quorlin_sources(SCALAR files... MMX files... AVX2 files... ...)
#
# which adds a family's files to the library, one keyword per kind (its name
# upper-cased). Each file gets the flags of its kind and no other, so scalar
# code can never pick up MMX or SSE2 by accident: the 32-bit DLL must run on a
# processor that has neither. Files of a kind this build does not have are
# not built at all.
#
# Needs QUORLIN_BUILDS, the builds tags this target has (arch/sources.cmake).
# Sets QUORLIN_VARIANTS (the kinds this build has, as named in the list),
# QUORLIN_ALL_VARIANTS (every kind of the list) and QUORLIN_<KIND>_FLAGS.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../frame/variants.inc QUORLIN_VARIANT_ROWS
  REGEX "^VARIANT\\(")
# A build folder configured before a row's flags changed configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../frame/variants.inc)
set(QUORLIN_VARIANTS)
set(QUORLIN_ALL_VARIANTS)
foreach(row IN LISTS QUORLIN_VARIANT_ROWS)
  if(NOT row MATCHES "^VARIANT\\(([A-Za-z0-9]+), *([A-Z0-9_]+), *[^\"]*, *\"([^\"]*)\"\\)")
    message(FATAL_ERROR "frame/variants.inc: cannot read the row '${row}'")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(builds ${CMAKE_MATCH_2})
  string(TOUPPER ${name} kind)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_MATCH_3}")
  list(APPEND QUORLIN_ALL_VARIANTS ${name})
  if(builds IN_LIST QUORLIN_BUILDS)
    list(APPEND QUORLIN_VARIANTS ${name})
    set(QUORLIN_${kind}_FLAGS ${flags})
  endif()
endforeach()

function(quorlin_sources)
  set(kinds)
  foreach(name IN LISTS QUORLIN_ALL_VARIANTS)
    string(TOUPPER ${name} kind)
    list(APPEND kinds ${kind})
  endforeach()
  cmake_parse_arguments(Q "" "" "${kinds}" ${ARGN})
  if(Q_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorlin_sources: no variant kind before ${Q_UNPARSED_ARGUMENTS}")
  endif()
  foreach(name IN LISTS QUORLIN_VARIANTS)
    string(TOUPPER ${name} kind)
    if(QUORLIN_${kind}_FLAGS)
      foreach(file IN LISTS Q_${kind})
        set_property(SOURCE ${file} APPEND PROPERTY COMPILE_OPTIONS ${QUORLIN_${kind}_FLAGS})
      endforeach()
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORLIN_SOURCES ${Q_${kind}})
  endforeach()
endfunction()
