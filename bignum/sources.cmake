quorlin_sources(SCALAR bignum/powmod_reference.cpp bignum/powmod_scalar.cpp ADX bignum/powmod_adx.cpp
  IFMA bignum/powmod_ifma.cpp MUL64 bignum/powmod_mul64.cpp)
