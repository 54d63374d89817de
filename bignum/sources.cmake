quorlin_sources(SCALAR bignum/powmod_reference.cpp)
