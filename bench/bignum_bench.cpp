// Modular exponentiation: "powmod/<routine>" with an exponent as long as the
// modulus, "powmod_e17/<routine>" with a 17-bit one and "powmod_65537/" with
// 65537, the modulus's bits as the argument; an odd modulus with its top bit
// set and a base below it, as in RSA; "powmod_even/" the same with an even
// modulus and a full-length exponent. The reference is timed once per size: it takes seconds at
// full exponent length.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>

#include <vector>

#include "bench/powmod_inputs.h"
#include "bignum/powmod.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace {

using quorlin_bench::kModulusBits;
using quorlin_bench::kShortExponentBits;
using Inputs = quorlin_bench::PowModInputs;

// One family of inputs: the exponent as long as the modulus, 17 random bits
// or 65537, and an odd or an even modulus.
enum class Exponent { kFull, kShort, k65537 };
struct Family {
  const char *prefix;
  Exponent exponent;
  bool even;
};
const Family kFamilies[] = {
    {"powmod/", Exponent::kFull, false},
    {"powmod_e17/", Exponent::kShort, false},
    {"powmod_65537/", Exponent::k65537, false},
    {"powmod_even/", Exponent::kFull, true},
};

int64_t ExponentBits(const benchmark::State &state, const Family &f) {
  switch (f.exponent) {
    case Exponent::kShort:
      return kShortExponentBits;
    case Exponent::k65537:
      return 17;
    case Exponent::kFull:
      break;
  }
  return state.range(0);
}

Inputs MakeInputs(const benchmark::State &state, const Family &f) {
  Inputs in = quorlin_bench::MakePowModInputs(state.range(0), ExponentBits(state, f));
  if (f.exponent == Exponent::k65537) {
    in.exponent.assign(in.exponent.size(), 0);
    in.exponent[0] = 65537;
  }
  // Even: twice an odd number of one bit less, a modulus of the same size.
  if (f.even) {
    const std::vector<uint32_t> half = quorlin_bench::RandomOdd(state.range(0) - 1, 1);
    for (size_t k = 0; k < half.size(); ++k) {
      in.modulus[k] = (half[k] << 1) | (k > 0 ? half[k - 1] >> 31 : 0);
    }
  }
  return in;
}

void Finish(benchmark::State &state, const char *label) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetLabel(label);
}

void Ours(benchmark::State &state, PowModRoutine routine, const char *label, const Family &f) {
  const Inputs in = MakeInputs(state, f);
  std::vector<uint32_t> result(kBigNumberWords);
  const uint32_t bit_count = static_cast<uint32_t>(ExponentBits(state, f));
  for (auto _ : state) {
    routine(bit_count, in.modulus.data(), in.exponent.data(), in.base.data(), result.data());
    benchmark::ClobberMemory();
  }
  Finish(state, label);
}

void Import(mpz_t z, const std::vector<uint32_t> &words) {
  mpz_import(z, words.size(), -1, sizeof(uint32_t), 0, 0, words.data());
}

void MpzPowm(benchmark::State &state, const Family &f) {
  const Inputs in = MakeInputs(state, f);
  mpz_t m, b, e, r;
  mpz_inits(m, b, e, r, nullptr);
  Import(m, in.modulus);
  Import(b, in.base);
  Import(e, in.exponent);
  for (auto _ : state) {
    mpz_powm(r, b, e, m);
    benchmark::ClobberMemory();
  }
  mpz_clears(m, b, e, r, nullptr);
  Finish(state, "peer");
}

BIGNUM *ToBignum(const std::vector<uint32_t> &words) {
  std::vector<unsigned char> bytes(4 * words.size());
  for (size_t k = 0; k < words.size(); ++k) {
    for (int i = 0; i < 4; ++i) bytes[4 * k + i] = static_cast<unsigned char>(words[k] >> (8 * i));
  }
  return BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

void BnModExp(benchmark::State &state, const Family &f) {
  const Inputs in = MakeInputs(state, f);
  BIGNUM *m = ToBignum(in.modulus), *b = ToBignum(in.base), *e = ToBignum(in.exponent);
  BIGNUM *r = BN_new();
  BN_CTX *context = BN_CTX_new();
  for (auto _ : state) {
    BN_mod_exp(r, b, e, m, context);
    benchmark::ClobberMemory();
  }
  BN_CTX_free(context);
  for (BIGNUM *x : {m, b, e, r}) BN_free(x);
  Finish(state, "peer");
}

const bool registered = [] {
  for (const Family &f : kFamilies) {
    const std::string family = f.prefix;
    auto sizes = [](benchmark::internal::Benchmark *b) {
      for (int64_t bits : kModulusBits) b->Arg(bits);
      b->Unit(benchmark::kMillisecond);
    };
    for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotPowMod)) {
      sizes(benchmark::RegisterBenchmark((family + c->name).c_str(), Ours,
                                         quorlin_test::As<PowModRoutine>(c), "candidate", f));
    }
    sizes(benchmark::RegisterBenchmark((family + "Function05").c_str(), Ours, Function05, "export",
                                       f));
    sizes(benchmark::RegisterBenchmark((family + "mpz_powm").c_str(), MpzPowm, f));
    sizes(benchmark::RegisterBenchmark((family + "BN_mod_exp").c_str(), BnModExp, f));
    // Milliseconds per multiplication whatever the modulus: one call per
    // size with the short exponent, and with the full-length one only at
    // 1024 bits.
    if (f.even || f.exponent == Exponent::k65537) continue;
    auto *reference = benchmark::RegisterBenchmark((family + "PowModReference").c_str(), Ours,
                                                   PowModReference, "candidate", f);
    if (f.exponent == Exponent::kShort) {
      for (int64_t bits : kModulusBits) reference->Arg(bits);
    } else {
      reference->Arg(1024);
    }
    reference->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
