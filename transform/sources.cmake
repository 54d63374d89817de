quorlin_sources(
  SCALAR transform/transform_scalar.cpp
    transform/transform_constants.cpp
  MMX transform/transform_mmx.cpp
  SSE2 transform/transform_sse2.cpp
  AVX2 transform/transform_avx2.cpp
  AVX512 transform/transform_avx512.cpp
  NEON transform/transform_neon.cpp)
# The scalar loops are a few instructions each: starting each on a 32-byte
# boundary keeps its speed from depending on where the linker happens to put
# it (measured in the DLL: an identical loop 1.4 times slower across a
# 64-byte line).
set_source_files_properties(transform/transform_scalar.cpp PROPERTIES COMPILE_OPTIONS
  -falign-loops=32)
