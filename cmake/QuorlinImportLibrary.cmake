# Makes the import library of Quorlin.dll.
#   cmake -DOBJECT=<import_names.obj> -DEXPORTS=<name@ordinal,...> -DNM=<nm>
#         -DDLLTOOL=<dlltool> -DDEF=<out .def> -DLIBRARY=<out .dll.a>
#         -P QuorlinImportLibrary.cmake
#
# The DLL exports every routine under its plain name ("Function07"), while a
# host's compiler asks for the symbol its declaration in quorlin.h decorates
# ("_Function07@20" for stdcall, "_Function04" for the register convention).
# OBJECT is a file compiled against quorlin.h that refers to every export;
# the symbols it imports are exactly the decorated names. They go into a .def,
# and dlltool -k makes from it an import library whose decorated symbols
# import the plain names.
execute_process(COMMAND ${NM} ${OBJECT} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
set(def "LIBRARY \"Quorlin.DLL\"\nEXPORTS\n")
string(REPLACE "," ";" EXPORTS "${EXPORTS}")
foreach(export IN LISTS EXPORTS)
  string(REPLACE "@" ";" export ${export})
  list(GET export 0 name)
  list(GET export 1 ordinal)
  if(NOT symbols MATCHES "__imp__(${name}(@[0-9]+)?)[\r\n]")
    message(FATAL_ERROR "quorlin.h declares no ${name}, which Quorlin.dll exports")
  endif()
  string(APPEND def "  ${CMAKE_MATCH_1} @${ordinal}\n")
endforeach()
file(WRITE ${DEF} "${def}")
execute_process(COMMAND ${DLLTOOL} -k -d ${DEF} -D Quorlin.DLL -l ${LIBRARY}
  COMMAND_ERROR_IS_FATAL ANY)
