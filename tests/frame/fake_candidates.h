// A candidate list of a selection test's own: one routine per row of the
// test's table, each a template instance that tells the test's
// Record(row, a, b, count) it was called, and with what. The slots chosen by
// features alone get routines that fail the test if called.
#ifndef QUORLIN_TESTS_FRAME_FAKE_CANDIDATES_H
#define QUORLIN_TESTS_FRAME_FAKE_CANDIDATES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "frame/attach.h"
#include "frame/dispatch.h"

namespace quorlin_test {

struct FakeRow {
  uint8_t slot;
  uint8_t variant;
  uint16_t needs;
  int64_t cost;  // virtual ticks per call
};

using RecordCall = void (*)(size_t row, const void *a, const void *b, uint32_t count);

template <const auto &kRows, RecordCall Record>
class FakeCandidates {
 public:
  static constexpr size_t kRowCount = std::size(kRows);

  static const std::vector<Candidate> &List() {
    static const std::vector<Candidate> list = MakeList(std::make_index_sequence<kRowCount>{});
    return list;
  }

  static Routine RoutineOf(uint8_t slot, uint8_t variant) {
    const Candidate *c = FindVariant(List().data(), kRowCount, slot, variant);
    return c == nullptr ? nullptr : c->routine;
  }

  // Whether the native rule times a row: the processor runs it, another
  // runnable row shares its slot, and its slot is one that timing decides.
  template <typename RunsRow>
  static bool Timed(size_t row, RunsRow runs) {
    size_t contenders = 0;
    for (size_t other = 0; other < kRowCount; ++other) {
      contenders += kRows[other].slot == kRows[row].slot && runs(other);
    }
    return runs(row) && contenders >= 2 && kRows[row].slot != kSlotNormalize &&
           kRows[row].slot != kSlotPowMod;
  }

 private:
  template <size_t R>
  static void QUORLIN_REGCALL Crc(uint32_t *running, const void *data, uint32_t count) {
    Record(R, running, data, count);
    *running ^= 1;
  }
  template <size_t R>
  static int32_t QUORLIN_STDCALL Search(const void *buffer, const void *pattern, int32_t length,
                                        int32_t) {
    Record(R, buffer, pattern, static_cast<uint32_t>(length));
    return -1;
  }
  template <size_t R>
  static uint8_t QUORLIN_REGCALL Compare(const void *first, const void *second, uint32_t count) {
    Record(R, first, second, count);
    return 0;
  }
  template <size_t R>
  static void QUORLIN_REGCALL Move(const void *source, void *destination, uint32_t count) {
    Record(R, source, destination, count);
  }
  template <size_t R>
  static void Transform(const void *source, void *destination, uint32_t count, const void *) {
    Record(R, source, destination, count);
  }
  // One routine per row, so that the table shows which row was chosen.
  template <size_t R>
  static void NeverCalled() {
    ADD_FAILURE() << "row " << R << " of an untimed slot was called";
  }

  template <size_t R>
  static Routine RoutineOfRow() {
    constexpr uint8_t slot = kRows[R].slot;
    if constexpr (slot == kSlotCrc) return reinterpret_cast<Routine>(&Crc<R>);
    if constexpr (slot == kSlotSearch) return reinterpret_cast<Routine>(&Search<R>);
    if constexpr (slot == kSlotCompare) return reinterpret_cast<Routine>(&Compare<R>);
    if constexpr (slot == kSlotMove) return reinterpret_cast<Routine>(&Move<R>);
    if constexpr (slot >= kSlotTransform) return reinterpret_cast<Routine>(&Transform<R>);
    return &NeverCalled<R>;
  }

  template <size_t... R>
  static std::vector<Candidate> MakeList(std::index_sequence<R...>) {
    return {
        Candidate{kRows[R].slot, kRows[R].variant, kRows[R].needs, "fake", RoutineOfRow<R>()}...};
  }
};

}  // namespace quorlin_test

#endif
