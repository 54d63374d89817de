# quorlin_sources(SCALAR files... MMX files... SSE2 files...
#                 AVX2 files... CLMUL files... ADX files... VCLMUL files...
#                 AVX512 files... IFMA files... VBMI files...)
#
# Adds a family's files to the library. Each file gets the instruction-set
# flags of its kind, so scalar code can never pick up MMX or SSE2 by accident:
# the 32-bit DLL must run on a processor that has neither. The AVX2, CLMUL,
# ADX, VCLMUL, AVX512, IFMA and VBMI kinds are the native build's own
# candidates and are not built for the DLL at all. VBMI files are AVX-512
# candidates that use the byte permutes and compress of VBMI and VBMI2.
function(quorlin_sources)
  cmake_parse_arguments(Q "" "" "SCALAR;MMX;SSE2;AVX2;CLMUL;ADX;VCLMUL;AVX512;IFMA;VBMI" ${ARGN})
  foreach(file IN LISTS Q_MMX)
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${QUORLIN_MMX_FLAGS}")
  endforeach()
  foreach(file IN LISTS Q_SSE2)
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${QUORLIN_SSE2_FLAGS}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUORLIN_SOURCES ${Q_SCALAR} ${Q_MMX} ${Q_SSE2})
  if(WIN32)
    return()
  endif()
  foreach(kind AVX2 CLMUL ADX VCLMUL AVX512 IFMA VBMI)
    foreach(file IN LISTS Q_${kind})
      set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${QUORLIN_${kind}_FLAGS}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUORLIN_SOURCES ${Q_${kind}})
  endforeach()
endfunction()
