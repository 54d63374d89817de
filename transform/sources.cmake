quorlin_sources(
  SCALAR transform/transform_scalar.cpp transform/transform_export.cpp)
