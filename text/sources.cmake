quorlin_sources(
  SCALAR text/percent_decode.cpp text/normalize.cpp
  MMX text/normalize_mmx.cpp
  SSE2 text/normalize_sse2.cpp
  AVX2 text/normalize_avx2.cpp
  AVX512VBMI text/normalize_avx512vbmi.cpp
  NEON text/normalize_neon.cpp)
# Left alone, GCC turns the block loop of zero stores into a call of memset,
# which the library does not link and which would not be the SSE2 stores.
set_property(SOURCE text/normalize_sse2.cpp APPEND PROPERTY
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)
# The plain loops of the clearing and of decoding's copy (scalar/string_ops.h)
# stay loops.
set_property(SOURCE text/normalize.cpp text/percent_decode.cpp APPEND PROPERTY
  COMPILE_OPTIONS ${QUORLIN_PLAIN_LOOP_FLAGS})
