// The calls whose instructions tests/aarch64/count.sh counts under qemu:
//   count ROUTINE SIZE CALLS
// makes CALLS calls of ROUTINE on SIZE bytes (bits for the exponentiation)
// of prepared input. Run with CALLS = k + 1 and 1, the difference of the
// instructions executed over k is one call's count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bignum/powmod.h"
#include "checksum/crc.h"
#include "memory/compare.h"
#include "memory/move.h"
#include "quorlin.h"
#include "search/search.h"
#include "text/normalize.h"
#include "transform/transform.h"

extern "C" {
Routine DispatchTable[kSlotCount];
uint8_t WorkArea[kWorkAreaSize];
void AddBLoop(const void *source, void *destination, uint32_t count, const void *operand);
void RolDLoop(const void *source, void *destination, uint32_t count, const void *operand);
void XorQLoop(const void *source, void *destination, uint32_t count, const void *operand);
}

namespace {

volatile uint32_t sink;

// Every instruction of the setup is traced too, in both runs: it is kept
// cheap, eight bytes of xorshift a step.
std::vector<uint8_t> Bytes(size_t n, uint64_t seed) {
  std::vector<uint8_t> bytes(n + 8);
  uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
  for (size_t i = 0; i < n; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(bytes.data() + i, &x, 8);
  }
  bytes.resize(n);
  return bytes;
}

// Mixed text: words, punctuation the normaliser drops, escapes and line
// feeds, 4 KiB of it repeated.
std::vector<uint8_t> Text(size_t n, uint32_t seed) {
  const std::vector<uint8_t> r = Bytes(4096, seed);
  const char *const words[] = {"the ",   "quick ", "brown ",   "fox ",     "jumps ",
                               "over ",  "lazy ",  "dog ",     "%41",      "\n",
                               "Lorem ", "ipsum ", "(dolor) ", "sit+amet "};
  std::string s;
  for (size_t i = 0; s.size() < 4096; ++i) s += words[r[i] % 14];
  s.resize(4096);
  std::vector<uint8_t> text(n);
  for (size_t i = 0; i < n; i += 4096) {
    std::memcpy(text.data() + i, s.data(), n - i < 4096 ? n - i : 4096);
  }
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const std::string routine = argv[1];
  const uint32_t size = static_cast<uint32_t>(std::atol(argv[2]));
  const int calls = std::atoi(argv[3]);
  DispatchTable[kSlotMove] = reinterpret_cast<Routine>(MoveNeon);
  std::vector<uint8_t> a = Bytes(size + 64, 1), b = a, c(size + 64);
  const uint8_t key[8] = {3, 1, 4, 1, 5, 9, 2, 6};
  std::vector<uint8_t> text = Text(size + 64, 2);
  // A pattern of the text's letters that the text holds only once, near its
  // end ("thex" never occurs: every word ends with a space), so the whole
  // text is scanned.
  const uint32_t m = routine.find("16") != std::string::npos ? 16 : 8;
  const char *const sought = m == 16 ? "lazy dog thexqui" : "own thex";
  if (size >= 64 + m) std::memcpy(text.data() + size - 64, sought, m);
  std::vector<uint8_t> pattern(sought, sought + m);
  std::vector<uint32_t> mod(256, 0), exp(256, 0), base(256, 0), result(256);
  for (uint32_t i = 0; i < size / 32 && i < 256; ++i) {
    mod[i] = 0x9E3779B9u * (i + 1);
    base[i] = 0x85EBCA6Bu * (i + 3);
  }
  if (routine.find("even") == std::string::npos) {
    mod[0] |= 1;
  } else {
    mod[0] &= ~1u;
  }
  if (size / 32 >= 1 && size <= 8192) mod[size / 32 - 1] |= 0x80000000u;
  for (int i = 0; i < 2; ++i) exp[i] = 0xC2B2AE35u * (i + 7);  // 64 exponent bits
  std::vector<uint8_t> out(size + 64);
  std::vector<uint32_t> starts(500);
  std::vector<uint8_t> line_storage(500 * 260);
  std::vector<uint8_t *> lines(500);
  for (int j = 0; j < 500; ++j) lines[j] = line_storage.data() + 260 * j + 4;
  static uint32_t count = 0, total = 0, crc = 0;
  // Everything the calls take, where the chosen one finds it.
  static struct {
    std::vector<uint8_t> *a, *b, *c, *text, *pattern, *out;
    std::vector<uint32_t> *mod, *exp, *base, *result, *starts;
    std::vector<uint8_t *> *lines;
    uint32_t size, m;
    const uint8_t *key;
  } in;
  in = {&a,    &b,      &c,      &text,  &pattern, &out, &mod, &exp,
        &base, &result, &starts, &lines, size,     m,    key};
  using Call = void (*)();
  const struct {
    const char *name;
    Call call;
  } kCalls[] = {
      {"CompareNeon", [] { sink = CompareNeon(in.a->data(), in.b->data(), in.size); }},
      {"memcmp", [] { sink = std::memcmp(in.a->data(), in.b->data(), in.size) == 0; }},
      {"Function08",
       [] {
         static const std::vector<uint32_t> all((in.size + 31) / 32, 0xFFFFFFFFu);
         sink = Function08(in.a->data(), in.b->data(), in.size, all.data());
       }},
      {"MoveNeon", [] { MoveNeon(in.a->data(), in.c->data(), in.size); }},
      {"memmove", [] { std::memmove(in.c->data(), in.a->data(), in.size); }},
      {"TwoLaneCrcPmull", [] { TwoLaneCrcPmull(&crc, in.a->data(), in.size); }},
      {"TwoLaneCrcPmullEor3", [] { TwoLaneCrcPmullEor3(&crc, in.a->data(), in.size); }},
      {"TwoLaneCrc", [] { TwoLaneCrc(&crc, in.a->data(), in.size); }},
      {"SearchNeon",
       [] {
         sink = static_cast<uint32_t>(SearchNeon(in.text->data(), in.pattern->data(),
                                                 static_cast<int32_t>(in.size),
                                                 static_cast<int32_t>(in.m)));
       }},
      {"memmem",
       [] { sink = memmem(in.text->data(), in.size, in.pattern->data(), in.m) != nullptr; }},
      {"AddBNeon", [] { AddBNeon(in.a->data(), in.c->data(), in.size, in.key); }},
      {"AddBLoop", [] { AddBLoop(in.a->data(), in.c->data(), in.size, in.key); }},
      {"RolDNeon", [] { RolDNeon(in.a->data(), in.c->data(), in.size, in.key); }},
      {"RolDLoop", [] { RolDLoop(in.a->data(), in.c->data(), in.size, in.key); }},
      {"XorQNeon", [] { XorQNeon(in.a->data(), in.c->data(), in.size, in.key); }},
      {"XorQLoop", [] { XorQLoop(in.a->data(), in.c->data(), in.size, in.key); }},
      {"NormalizeNeon",
       [] {
         NormalizeNeon(in.out->data(), in.text->data(), in.starts->data(), in.lines->data(), &count,
                       &total, in.size, in.size);
       }},
      {"NormalizeScalar",
       [] {
         NormalizeScalar(in.out->data(), in.text->data(), in.starts->data(), in.lines->data(),
                         &count, &total, in.size, in.size);
       }},
      {"PowModMul64",
       [] { PowModMul64(64, in.mod->data(), in.exp->data(), in.base->data(), in.result->data()); }},
      {"PowModScalar",
       [] {
         PowModScalar(64, in.mod->data(), in.exp->data(), in.base->data(), in.result->data());
       }},
  };
  // The longest name the routine argument starts with ("PowModMul64even"
  // is PowModMul64 on an even modulus).
  Call call = nullptr;
  size_t longest = 0;
  for (const auto &entry : kCalls) {
    if (routine.rfind(entry.name, 0) == 0 && std::strlen(entry.name) > longest) {
      call = entry.call;
      longest = std::strlen(entry.name);
    }
  }
  if (call == nullptr) return 2;
  for (int i = 0; i < calls; ++i) call();
  sink = crc + total;
  return 0;
}
