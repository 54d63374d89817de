# Builds the consumer program against a staged install and runs it: the check
# that the installed tree is usable as it is.
#   cmake -DMODE=cmake|pkgconfig|win32 -DSOURCE=examples/consumer -DSTAGE=<prefix>
#         -DWORK=<scratch folder> -DCC=<C compiler> -P QuorlinCheckInstall.cmake
# cmake: find_package(Quorlin), the shared and the static library.
# pkgconfig: the compiler with `pkg-config --cflags --libs quorlin`.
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
  file(GLOB_RECURSE pc_file ${STAGE}/*/quorlin.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  execute_process(COMMAND pkg-config --cflags --libs quorlin
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND pkg-config --variable=libdir quorlin
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} ${SOURCE}/consumer.c ${flags} -o ${WORK}/consumer)
  set(ENV{LD_LIBRARY_PATH} ${libdir})
  run(${WORK}/consumer)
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
