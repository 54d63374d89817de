# Builds the consumer program against a staged install and runs it: the check
# that the installed tree is usable as it is.
#   cmake -DMODE=cmake|pkgconfig|tool|win32 -DSOURCE=examples/consumer -DSTAGE=<prefix>
#         -DWORK=<scratch folder> -DCC=<C compiler> [-DLIBDIR=<library folder>]
#         -P QuorlinCheckInstall.cmake
# cmake: find_package(Quorlin), the shared and the static library.
# pkgconfig: examples/consumer/Makefile, `pkg-config --cflags --libs quorlin`
# and a run path to its libdir; the program run with an empty environment.
# tool: the installed quorlin tool, run with an empty environment.
# win32: the mingw compiler with the install folder as include and library
# path, and the program run under Wine with the folder on its DLL path.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

if(MODE STREQUAL "cmake")
  run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DCMAKE_PREFIX_PATH=${STAGE}
      -DCMAKE_C_COMPILER=${CC})
  run(${CMAKE_COMMAND} --build ${WORK})
  run(${WORK}/consumer)
  run(${WORK}/consumer_static)
elseif(MODE STREQUAL "pkgconfig")
  # examples/consumer/Makefile: the flags and a run path from pkg-config, so
  # the program starts with an empty environment.
  set(ENV{PKG_CONFIG_PATH} ${STAGE}/${LIBDIR}/pkgconfig)
  run(make -s -C ${SOURCE} CC=${CC} OUT=${WORK}/consumer)
  run(env -i ${WORK}/consumer)
elseif(MODE STREQUAL "tool")
  # No LD_LIBRARY_PATH, no PATH: the tool finds its libraries by its run path.
  file(WRITE ${WORK}/abc "abc")
  execute_process(COMMAND env -i ${STAGE}/bin/quorlin crc ${WORK}/abc
    OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "b73d8601  ${WORK}/abc\n")
    message(FATAL_ERROR "the installed tool gave status ${status} and '${out}'")
  endif()
  run(env -i ${STAGE}/bin/quorlin --help)
elseif(MODE STREQUAL "win32")
  run(${CC} ${SOURCE}/consumer.c -I${STAGE} -L${STAGE} -lquorlin -static-libgcc
      -o ${WORK}/consumer.exe)
  set(ENV{WINEPATH} "Z:${STAGE}")
  run(wine ${WORK}/consumer.exe)
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
