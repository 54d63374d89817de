// Every transform candidate against its slot's scalar routine, in place and
// between separate buffers that end where the elements end, so ASan sees a
// touch of the count % w bytes behind them. Function07 with the raw selector
// must match the default or, for an invalid selector, write nothing.
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

namespace {

const uint32_t kWidths[] = {1, 2, 4, 8};

std::vector<uint8_t> Run(TransformRoutine routine, const std::vector<uint8_t> &source,
                         const std::vector<uint8_t> &initial, const uint8_t *operand, bool in_place,
                         uint32_t count) {
  std::vector<uint8_t> destination = in_place ? source : initial;
  routine(in_place ? destination.data() : source.data(), destination.data(), count, operand);
  return destination;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint32_t selector = input.Take<uint32_t>();
  const uint8_t flags = input.Take<uint8_t>();
  uint8_t operand[8];
  for (uint8_t &b : operand) b = input.Take<uint8_t>();
  const std::vector<uint8_t> source(input.rest(), input.rest() + input.rest_size());
  const uint32_t count = static_cast<uint32_t>(source.size());
  const std::vector<uint8_t> initial(source.size(), 0xEE);
  const bool in_place = flags & 1;

  const uint32_t width = selector & 0xFFFF, index = selector >> 16;
  int table = -1;
  for (int t = 0; t < 4; ++t) {
    if (kWidths[t] == width) table = t;
  }
  const bool valid = table >= 0 && index >= 1 && index <= 9;
  if (!valid) {
    std::vector<uint8_t> destination = initial;
    Function07(source.data(), destination.data(), count, operand, selector);
    FUZZ_CHECK(destination == initial);
    return 0;
  }
  const int slot = QUORLIN_TRANSFORM_SLOT(table, static_cast<int>(index));
  const auto scalar = reinterpret_cast<TransformRoutine>(DispatchTable[slot]);
  const std::vector<uint8_t> expected = Run(scalar, source, initial, operand, in_place, count);
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(slot)) {
    FUZZ_CHECK(Run(quorlin_test::As<TransformRoutine>(candidate), source, initial, operand,
                   in_place, count) == expected);
  }
  std::vector<uint8_t> destination = in_place ? source : initial;
  Function07(in_place ? destination.data() : source.data(), destination.data(), count, operand,
             selector);
  FUZZ_CHECK(destination == expected);
  return 0;
}
