/*
 * Places test data so that stray accesses show: one class surrounds it with pattern bytes to
 * compare afterwards, which reveals writes, the other with inaccessible pages, where reads fault
 * too. Both fix their data pointer in the constructor, inside memory they own.
 */
#include "tests/support/guarded.h"

#include <cstring>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorlin_test {

// The extra 64 bytes cover rounding the start up by at most 63, so the rear guard still fits.
GuardedBuffer::GuardedBuffer(size_t size, size_t offset, uint8_t fill)
    : storage_(size + offset + 2 * kGuardSize + 64, kGuardByte), size_(size) {
  uintptr_t start = reinterpret_cast<uintptr_t>(storage_.data()) + kGuardSize;
  start = (start + 63) & ~uintptr_t{63};
  data_ = reinterpret_cast<uint8_t *>(start) + offset;
  std::memset(data_, fill, size);
}

bool GuardedBuffer::GuardsIntact() const {
  for (size_t i = 1; i <= kGuardSize; ++i) {
    // The cast comes before the minus because negating an unsigned i would wrap instead of
    // indexing backwards.
    if (data_[-static_cast<ptrdiff_t>(i)] != kGuardByte) return false;
    if (data_[size_ + i - 1] != kGuardByte) return false;
  }
  return true;
}

namespace {
size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}
}  // namespace

FencedPages::FencedPages(size_t bytes) {
  const size_t page = PageSize();
  // Protection works on whole pages, so the size rounds up: with 4096-byte pages, 4097 gives 8192.
  usable_size_ = (bytes + page - 1) / page * page;
  if (usable_size_ == 0) usable_size_ = page;
  mapping_size_ = usable_size_ + 2 * page;
#if defined(_WIN32)
  mapping_ = static_cast<uint8_t *>(
      VirtualAlloc(nullptr, mapping_size_, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
  if (mapping_ == nullptr) throw std::runtime_error("VirtualAlloc failed");
  DWORD old;
  if (!VirtualProtect(mapping_ + page, usable_size_, PAGE_READWRITE, &old)) {
    throw std::runtime_error("VirtualProtect failed");
  }
#else
  void *m = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
  mapping_ = static_cast<uint8_t *>(m);
  if (mprotect(mapping_ + page, usable_size_, PROT_READ | PROT_WRITE) != 0) {
    throw std::runtime_error("mprotect failed");
  }
#endif
  usable_ = mapping_ + page;
}

FencedPages::~FencedPages() {
#if defined(_WIN32)
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapping_size_);
#endif
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(n);
  // Keeps the low 8 bits of each 32-bit draw.
  for (auto &b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

}  // namespace quorlin_test
