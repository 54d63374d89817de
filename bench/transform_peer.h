// The peer of the transform benchmarks: the loop over typed elements a user
// would write instead, built with -O3 -march=native in a file of its own so
// that the compiler vectorises it for this processor as best it can.
#ifndef QUORLIN_BENCH_TRANSFORM_PEER_H
#define QUORLIN_BENCH_TRANSFORM_PEER_H

#include "frame/dispatch.h"

namespace quorlin_bench {

// By width table (1, 2, 4, 8 bytes) and operation index - 1. The key and
// the rotate count are read from the operand at run time, as a caller's are.
extern const TransformRoutine kTransformPeers[4][9];

}  // namespace quorlin_bench

#endif
