#include "transform/transform_vector.h"

namespace quorlin_transform {

// 16 bytes each, aligned, so that SSE2 reads them with aligned loads; MMX
// reads the first 8. The 8-byte lane exists in its 8-byte form only.
alignas(16) const uint64_t kIncrement[4][2] = {
    {0x0101010101010101u, 0x0101010101010101u},
    {0x0001000100010001u, 0x0001000100010001u},
    {0x0000000100000001u, 0x0000000100000001u},
    {0x0000000000000001u, 0},
};

}  // namespace quorlin_transform
