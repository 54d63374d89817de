# Which processor family this build is for, from the target processor and
# system (never from the system alone), and the flags every file of the
# library gets. Sets QUORLIN_ARCH (x86, aarch64 or generic), QUORLIN_BUILDS
# (the builds tags of frame/variants.inc this target has) and
# QUORLIN_BASE_FLAGS.
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  message(FATAL_ERROR "Quorlin builds for little-endian processors only; "
    "${CMAKE_SYSTEM_PROCESSOR} here is big-endian.")
endif()

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" quorlin_processor)
set(QUORLIN_BUILDS ANY)
set(QUORLIN_BASE_FLAGS)
if(quorlin_processor MATCHES "^(x86_64|amd64|i[3-6]86|x86)$")
  set(QUORLIN_ARCH x86)
  list(APPEND QUORLIN_BUILDS X86)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(APPEND QUORLIN_BUILDS X86_64)
  endif()
elseif(quorlin_processor MATCHES "^(aarch64|arm64)$")
  set(QUORLIN_ARCH aarch64)
  list(APPEND QUORLIN_BUILDS AARCH64)
else()
  set(QUORLIN_ARCH generic)
endif()
if(NOT QUORLIN_ARCH STREQUAL "x86" AND NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux"
    AND CMAKE_SIZEOF_VOID_P EQUAL 8))
  message(FATAL_ERROR "Quorlin builds for x86, or for 64-bit Linux on other processors; "
    "not for ${CMAKE_SYSTEM_PROCESSOR} on ${CMAKE_SYSTEM_NAME}.")
endif()

if(WIN32)
  # The DLL runs with no C runtime and on processors without MMX or SSE2:
  # only the files of the vector variants get those instruction sets.
  set(QUORLIN_BASE_FLAGS -march=i486 -mtune=generic -ffreestanding
      -fno-asynchronous-unwind-tables
      $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
endif()
message(STATUS "Quorlin: ${QUORLIN_ARCH} (${CMAKE_SYSTEM_PROCESSOR}), variant kinds of ${QUORLIN_BUILDS}")
