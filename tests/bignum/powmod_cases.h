// Inputs of the exponentiation tests, made from a seed and a few sizes so
// that the native tests (with GMP) and the DLL's tests (without) build the
// same numbers, and a table of cases whose answers GMP gave once.
#ifndef QUORLIN_TESTS_BIGNUM_POWMOD_CASES_H
#define QUORLIN_TESTS_BIGNUM_POWMOD_CASES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bignum/powmod.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {

// 256 words, least significant first.
using Number = std::vector<uint32_t>;

// Chooses what RandomNumber does with bit 0. It has no effect on a number of zero bits or of one
// bit, where bit 0 is already settled by the size.
enum class Parity { kOdd, kEven };

// A number of exactly `bits` bits (0 gives zero) with its lowest bit as asked.
inline Number RandomNumber(uint32_t bits, uint32_t seed, Parity parity = Parity::kOdd) {
  // All kBigNumberWords words exist whatever the size, and those above the top one stay zero, so
  // the routines can read a full-width number. `bits` must not exceed 32 * kBigNumberWords, which
  // is not checked: with 256 words, 8193 bits would index x[256], one past the end.
  Number x(kBigNumberWords, 0);
  // Zero has to leave here, because bits - 1 below would wrap to 2^32 - 1 and index word 2^27 - 1.
  if (bits == 0) return x;
  // The same amount is drawn for every size, so the size only decides how much of it is kept.
  // Every answer in kFixedCases depends on these bytes and on how they are used below; a change to
  // either makes the table's answers stale.
  const std::vector<uint8_t> bytes = RandomBytes(4 * kBigNumberWords, seed);
  // Rounded up to whole words: 32 bits fill one word, 33 bits fill two.
  for (uint32_t k = 0; k < (bits + 31) / 32; ++k) {
    // Put together by shifts, lowest byte first, so the value does not depend on the host's byte
    // order. Each byte is widened to uint32_t first, since a plain byte would be promoted to int
    // and << 24 could reach its sign bit.
    x[k] = uint32_t{bytes[4 * k]} | uint32_t{bytes[4 * k + 1]} << 8 |
           uint32_t{bytes[4 * k + 2]} << 16 | uint32_t{bytes[4 * k + 3]} << 24;
  }
  // Position of the highest bit. For 521 bits that is bit 520, so top is 16 and top_bit is 8.
  const uint32_t top = (bits - 1) / 32, top_bit = (bits - 1) % 32;
  // Clears what lies above the top bit: with top_bit 8 the mask is (2 << 8) - 1 = 0x1FF, which
  // keeps bits 0 to 8. A top_bit of 31 uses the whole word, so there is nothing to clear.
  if (top_bit != 31) x[top] &= (uint32_t{2} << top_bit) - 1;
  // Forces the length to be exact; the random bit here could be zero and leave a shorter number.
  x[top] |= uint32_t{1} << top_bit;
  // At one bit, bit 0 is also the top bit, and clearing it would turn the number into zero. So one
  // bit gives 1 for either parity, and the first fixed case has modulus 1 and the answer 0.
  if (bits > 1) x[0] = parity == Parity::kOdd ? x[0] | 1 : x[0] & ~uint32_t{1};
  return x;
}

// ceil(bit_count / 32) words whose value below bit_count has exactly
// `exponent_bits` bits; the bits from bit_count up to the end of the last
// word are all set, to show they have no effect.
inline std::vector<uint32_t> RandomExponent(uint32_t exponent_bits, uint32_t bit_count,
                                            uint32_t seed) {
  // The default parity applies, so an exponent of at least one bit is odd. exponent_bits should
  // not exceed bit_count, or the top of the value is cut off or covered by the set bits below.
  const Number value = RandomNumber(exponent_bits, seed);
  // Only as many words as bit_count needs, not the full 256, so a routine that reads further
  // leaves the allocation. A bit_count of 0 gives an empty vector.
  std::vector<uint32_t> words((bit_count + 31) / 32);
  // A bit_count beyond the full number width gets zero words instead of a read past the end of
  // value.
  for (uint32_t k = 0; k < words.size(); ++k) words[k] = k < value.size() ? value[k] : 0;
  // For a bit_count of 70 there are three words and 70 % 32 is 6, so bits 6 to 31 of the last word
  // are set. A multiple of 32 has no spare bits, and a shift by 0 would overwrite the whole last
  // word. The test also keeps back() away from the empty vector of bit_count 0.
  if (bit_count % 32 != 0) words.back() |= ~uint32_t{0} << (bit_count % 32);
  return words;
}

// Hexadecimal digits, most significant first, no leading zeros ("0" for zero).
inline std::string Hex(const Number &x) {
  static const char kDigits[] = "0123456789abcdef";
  std::string digits;
  // The decrement is part of the test because k is unsigned: the body sees size - 1 down to 0, and
  // an empty number skips it.
  for (size_t k = x.size(); k-- > 0;) {
    // Each word gives all eight digits, zeros included, so that lower words keep their place: the
    // words 5 and 0x12, lowest first, give 0000001200000005, which is cut to 1200000005 below.
    for (int shift = 28; shift >= 0; shift -= 4) digits += kDigits[(x[k] >> shift) & 15];
  }
  const size_t first = digits.find_first_not_of('0');
  // No digit other than 0 was found, so the number is zero, or has no words at all.
  return first == std::string::npos ? "0" : digits.substr(first);
}

// A recipe for one exponentiation: the numbers themselves are rebuilt from the seed and the sizes
// by MakeInputs, and only the expected result is stored.
struct PowModCase {
  uint32_t seed;
  uint32_t modulus_bits;  // 0 for a zero modulus
  // Applies to the modulus alone; the base and the exponent take RandomNumber's default.
  Parity parity;
  // May be larger than modulus_bits, which makes the routine reduce the base itself.
  uint32_t base_bits;
  uint32_t exponent_bits;
  // How many exponent bits the routine is told to use. Where it is above exponent_bits, the gap is
  // filled with leading zeros: with 30 and 33, bits 30 to 32 are zero, and the set bits that must
  // be ignored start at 33.
  uint32_t bit_count;
  const char *answer;  // base^E mod modulus in Hex()
};

// Owns the operands of one call. Compute hands out bare pointers into these vectors, so the object
// must outlive the call.
struct PowModInputs {
  Number modulus, base;
  std::vector<uint32_t> exponent;
  uint32_t bit_count;
};

// Turns a row into operands. The modulus, base and exponent use seed, seed + 1 and seed + 2, so
// that the three differ within a case. Neighbouring seeds do overlap between rows: the base of
// seed 11 and the modulus of seed 12 come from the same bytes.
inline PowModInputs MakeInputs(const PowModCase &c) {
  return {RandomNumber(c.modulus_bits, c.seed, c.parity), RandomNumber(c.base_bits, c.seed + 1),
          RandomExponent(c.exponent_bits, c.bit_count, c.seed + 2), c.bit_count};
}

using PowMod = void (*)(uint32_t, const uint32_t *, const uint32_t *, const uint32_t *, uint32_t *);

// A routine under test, by name.
struct Subject {
  // Not owned: it points at a string literal or at a Candidate's name, which must outlive the
  // Subject.
  const char *name;
  // Null for a candidate that has no wrapper; Compute turns that into a test failure instead of
  // calling it.
  PowMod function;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Subject's namespace.
// Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const Subject &s, std::ostream *os) { *os << s.name; }

// Has the form GoogleTest expects of a parameter name generator. Such names must be unique within
// a suite and made of letters and digits, which limits what Subject::name may hold.
inline std::string SubjectName(const testing::TestParamInfo<Subject> &info) {
  return info.param.name;
}

// PowModScalar and PowModReference take the DLL's stack convention there.
inline void CallScalar(uint32_t c, const uint32_t *m, const uint32_t *e, const uint32_t *b,
                       uint32_t *r) {
  PowModScalar(c, m, e, b, r);
}
inline void CallReference(uint32_t c, const uint32_t *m, const uint32_t *e, const uint32_t *b,
                          uint32_t *r) {
  PowModReference(c, m, e, b, r);
}

#if QUORLIN_NATIVE_CANDIDATES
inline void CallAdx(uint32_t c, const uint32_t *m, const uint32_t *e, const uint32_t *b,
                    uint32_t *r) {
  PowModAdx(c, m, e, b, r);
}
inline void CallIfma(uint32_t c, const uint32_t *m, const uint32_t *e, const uint32_t *b,
                     uint32_t *r) {
  PowModIfma(c, m, e, b, r);
}
#endif
#if QUORLIN_ARCH_AARCH64
inline void CallMul64(uint32_t c, const uint32_t *m, const uint32_t *e, const uint32_t *b,
                      uint32_t *r) {
  PowModMul64(c, m, e, b, r);
}
#endif

// Also the first row of the wrapper table in CandidateSubjects, so its name has to equal the
// candidate's name exactly.
inline const Subject kScalar{"PowModScalar", CallScalar};
// Stored without a wrapper, as its type already matches PowMod.
inline const Subject kLimbs32{"PowModLimbs32", PowModLimbs32};
inline const Subject kReference{"PowModReference", CallReference};

// The slot's candidates that this processor runs, each through its wrapper
// above, then `extras`. A candidate without a wrapper is a subject that
// always fails, so a new row cannot go untested.
inline std::vector<Subject> CandidateSubjects(std::vector<Subject> extras) {
  const Subject wrapped[] = {
    kScalar,
#if QUORLIN_NATIVE_CANDIDATES
    {"PowModAdx", CallAdx},
    {"PowModIfma", CallIfma},
#endif
#if QUORLIN_ARCH_AARCH64
    {"PowModMul64", CallMul64},
#endif
  };
  std::vector<Subject> subjects;
  for (const Candidate *c : RunnableCandidates(kSlotPowMod)) {
    Subject found{c->name, nullptr};
    for (const Subject &w : wrapped) {
      if (std::string(w.name) == c->name) found = w;
    }
    subjects.push_back(found);
  }
  subjects.insert(subjects.end(), extras.begin(), extras.end());
  return subjects;
}

// What f gives for the inputs, into a result buffer that starts as garbage.
inline Number Compute(PowMod f, const PowModInputs &in) {
  // A word the routine fails to write keeps this pattern and spoils the comparison, so short
  // results must have their upper words written as zeros too.
  Number result(kBigNumberWords, 0xDEADBEEF);
  if (f == nullptr) {
    // ADD_FAILURE records the failure and carries on, so the return below is what prevents the
    // null call. The fatal ASSERT macros cannot be used in a function that returns a value.
    ADD_FAILURE() << "a candidate of the exponentiation's slot has no wrapper";
    return result;
  }
  // The order is bit count, modulus, exponent, base, result. The three inputs share one pointer
  // type, so the compiler would not notice a swap. The result buffer is separate from all of them,
  // so this never exercises a call that writes over its own input.
  f(in.bit_count, in.modulus.data(), in.exponent.data(), in.base.data(), result.data());
  return result;
}

// Answers from GMP's mpz_powm (or, for a zero modulus, mpz_powm modulo
// 2^8192): one-limb and limb-crossing moduli, odd and even, bases above the
// modulus, counts past the exponent's top bit, and every size up to 8192 bits.
inline const PowModCase kFixedCases[] = {
    {11, 1, Parity::kOdd, 40, 9, 9, "0"},
    {12, 32, Parity::kOdd, 64, 30, 33, "a5487ae7"},
    {13, 33, Parity::kEven, 100, 64, 70, "80c14cb3"},
    {14, 64, Parity::kOdd, 8192, 100, 130, "d4e1e07b2b6d0d58"},
    {15, 65, Parity::kEven, 65, 65, 65, "582d4346508998a1"},
    {16, 127, Parity::kOdd, 300, 200, 256, "14cfe5bbc0df48262d217cabfc0df63a"},
    {17, 521, Parity::kOdd, 521, 521, 600,
     "126917a1730364116d861c2701354cac20b0c6cef71e0746c506de384aca1bc9d67f37ea7e1c2c0278275e89"
     "87cdfc1ae75fcc2709b369dcd9adb1319ca7c4e109"},
    {18, 1024, Parity::kEven, 2000, 1024, 1024,
     "bccb354c767f0e5ae58fc8b25ae007cee6cf7456df83a7951211b2dc1239c510d4414dcc64473d0c52d6f276"
     "877a6acca297f572cc48ac99e5a539976ff39561cfe857bdc9b38228abc7027e3706eb980199091839d148a1"
     "8a96ef6f57d1839b73f4b4a92175fe2882a0ec90a15305e3c5e175b164f9960b1e010cfa24da2c55"},
    {19, 2048, Parity::kOdd, 2048, 2048, 2050,
     "ae65b7ca4adc549598be8474050549ecbcbf1ba9fc196d7fd7ed2b4dc6f0c800ae72db9e228bf0065e9531cc"
     "c0ddaaa30aa83c759abf029f8da1ed04c7ce931ade0b5f0951f18cf28b5c4014f7c4498c27f3372e913b9c8e"
     "19ef2b224006349d0f51cc4f185c56e944817324c67333186c2a4ade68b0625a7d7f70512c177ceada82956b"
     "e7d4f05e3694628dd0cb01f22628d23f6f23e40298e114b05347c0bbec2f0bd1bded913970b1e0c735e2eea6"
     "45b172325aefcd309b9af066f6c4558325f00fd950d70edbd940db1c4c7527f4c15fb166139024e6b7c85f91"
     "684cb742d42dcdf9b2e62b856b0db008ad31b3e7a177629ce8433695b90b5c621839982b"},
    {20, 3000, Parity::kEven, 8192, 300, 333,
     "349c29cda23ffe377722636f50f2d523ae4fdf4dd40ec6f73fc3a25a0f8d3e55674e256fff629abac8c715a2"
     "3c84c25c46e495694418ade7433495af78f8ba7312c96dda5f3f20b2d5d21b32875e36441c32d1ff78963b41"
     "ca5357e9f43118e63726fb60aebe1ef8aba84826323f875f7d0829b343b662bef5c3dcc0a9233be78efd059a"
     "4a1bdcfc53bc0887a9397cef9009c499b8a97a8b07794f12e19f08097f3d6de24b8ba9fa13e8759eb021fcd6"
     "0f976cc129e42eee47a745e881fb18d1fae2d48c408c527811d9661ac240b7d2ce59de7f1966ffe6bfd3b26d"
     "e462239e38ed8c1c7937ba385bf9359f48a77ccd583d3acef8780b14325bfd8a47aa87785f9cb8195090b392"
     "5d269b290b7758f79f561727a11bda238d71e4ace655e67aba4c8d73ea95b45d35bbbe3748f197b4fda9d183"
     "313ad95ff085efe3f780fe18a318f94a742c87e7124ab7da048f1538283def602f1841483bf7797807d0a133"
     "96697dc82ae06bcfab1302b380aa743a2b7871f2622859"},
    {21, 4096, Parity::kOdd, 4096, 600, 640,
     "4927e1b390d1806623de74b1b4f832a406a0fe2cf5f18be8f22eb1f950e5d24dbbcc1a5e1dfb873bdef34474"
     "f1feda1f3203bd4ac7f433511ef4992008f0e1455183b5333545063d629ccc4dac3c1f37d5c560f0e94be6ec"
     "a4f344c9c78090d2626a7070ec1f0350e848c7e9d7c61de282ddeef98bb41beb042943b913301d9ce94ad565"
     "9a2d43123f0b3fcd6abb138c3f3282515bbc1f3560c626d41f14c3ecaa87cd270cd5fe56baa15ab3c922c906"
     "41838448373e8c6172dfaf8f2d82210af52d080c3d2cd605395946ad8f58f5735d02431ad27719c38b39881a"
     "f19b11049671f36722500975ee4073018b255e79e6bfc9390fc61fbd2086566ed402b9534975febeeb10fbca"
     "c748cc6e906c2159db1097e6a70bbb19b311cc3db195b30ca34674fd292e391eaa584db82474be1cc771dca0"
     "23b3210177590aa85f97db23d46e6987b403f6b84b920b8381ddf841501a3365ad34c7ac86ff87d00a769829"
     "2949c094cbb52081d52690851a81d05a80fcb7a484d715a50a975c10be1115ede764944ef904a55c3f379fd5"
     "8372e4a6a6e60c536f9b78552032002d89a96f9141e7598a1a074ae58e3fc522bc0b5f351e41e6cb0d5ad3e1"
     "4eba31fe80de656b8ea8924e2f3e798a5b205257b85bf8342709ec266c7f569d6a94224e8344847382007f0a"
     "158c2d1164df4516cbd5927c24960533a14c082e6ea256a308d18268"},
    {22, 8192, Parity::kOdd, 8192, 300, 310,
     "1d23c526e7e61a2078949040f0e3aa8034880929bf45d7ec1f894f9052584b6b0741472fa7cd477c2a296dd4"
     "1e998eea8817f24490f610b80bbbf33e8946279cba4ce242a93bdd575f148bebd81533082764a189579d1a26"
     "483f454ed150020bf5f06be631cd0249d3c21592a126e6dac02e6b8f89a79120fd30f75005b15d6ec916fd86"
     "462c2998d2f1f1a475033fbac4847393431de85615b5bda3a941004af4f5218d6a8620cfc58818a4aa17d885"
     "8d312c2c37093697826c4e95550603d8894151d6cffdd3c497ab77cdb3bc822c911cb3ef003247ef39deeab6"
     "0ea25a097f9bfb9295ee7c0e0605c539e897fbd989d326e37ceffec94d69bc449c348dfb634cf941c5900b94"
     "5491326bb8dc7f34d9797abde14884dc3c9747eb3de415b9ccf6e1ba8aceaac8a51f7a538024e35ccb15a54c"
     "a28674061f9595b7b6106f6d6a0526d13f635bbf91bd865f1b027fbbe0cb43f2fefee58fef2c6dd6c4f2e646"
     "f9c542458a7d7c8acfb67c98128366ef850aa87e0607b8c74110bfe3a3632951f51f6e46a05ab38fece6ec8d"
     "8d472041f57a30f9f2719be2c6487bf5416b4154abe568a2b943f45863c12fbc6f992d9ae16b613e9065eddc"
     "f126b99b46fddb9c7ea735688b29c4f2c95af4d5e3e87152c2673ec86d7c00f9bf920948b7fed25138256abb"
     "c1ccd33001549a005143197e586278d25feeb270f3b2c6a99a1174a1ffbc3eb715a9ad2226b61d1bb930d0ec"
     "f119cc47ea6e2811612183b6b6609b50d85da250531da38e339ab340b5193fd97f5f020df9ce701b74c12edc"
     "1c6c93b279d2af780d334c35e316e400414b83d40280fb581e569fd91ea8718a8ce28d72381614d24f6e055e"
     "53f9070b5256f3abafe41675782ecfddc2c55ed4d827201882fbbbb8113dc2610b45b55bfaf27da8f06c2411"
     "93590e734ef5d9ff7727994aa4544de5ca9d56de6ae447901e18ea510cdf0ef36865873bf0a47926890d333b"
     "481411c06c8cbaeffee18ea0b864b97b56ec2adfcb5fbeb923977aa3bfea5651ece07171a27e33066a07d84d"
     "9d687c5da7ee9582f6a8bac7cdac1cf9d7fd20a5f5fea5f734413c5ecbfaa1f8a6955214a3a5098deeb5690d"
     "71e2258a96398feb75582d78633dfbcf5c6c20be8ba925efcff7a880fed969c0c6df6e58c447851e3e39cc67"
     "a45e33185f26081d96356c9d664b4156e28e2acb11deb06bd42a8868627e9bb05f41572142604386eef1ad9d"
     "affc36c70d0a90a24fc129a08f72140b1d12997a770d2043b53788dc1cc8c76346ad38d919ae3daeca1806a4"
     "2085014493f9b91c3610af83587221dd54bf7813775189e995f11f86216e3bc9c5eb9943e26ad5303ac09514"
     "0fbae00ad13cb947c4a8b631d11316947cf687e4be9c2298f565fcc8eeec41b08a55efbfb218d1fe900bad6f"
     "0fc7d248001f21dfb110270d"},
    {23, 8192, Parity::kEven, 8192, 200, 201,
     "776ef84302458b2502833a433620cfbdca17ccebbbef60966048a262ce26d1512766e9a4b818bf0dfda15340"
     "0e1152afa9bba68551ea0248d4be8de0fe4a7588a447ad6273142da536a222e30161ba936b7b693e6d6b234a"
     "575fca9c0a2bb04ac31fc34e710e39d1f0fdcc656d7aabdebeefc66e8712c7c6053a848bc9144ebc8703f381"
     "c98b7c766c9c01ea4a05835b40a8c1342c67fd62da2f9cdcff1612db12e2d520e2476b6933b9e20fac0b8381"
     "407383f5e406ba1bebb9961dc1e7d011804133124e5475a7c8220b4eae0160a97492e9c64db197a8f1a51769"
     "9ea5ea0887bbe009515738fc57b3dedff0ef2095b2e2e70aa9baa038b8174df783299a687371aa92cb38afcb"
     "76e00bf9f24c0fbe1a13a2e847edb93f611ac26001183596bd5653843f1afb3fe5021a688d101860008cd8c8"
     "15af5521c7cbe9752b5972e6b60d58ca980701536442b304c2a411ef9cb33bb04fddc9244c96c30cec1e4911"
     "4de4d3d1ce5f3761ddffc4aa093a9c5794f100884e82a6677a7b481a3085ff40d85974d0b7621eef657bb405"
     "9783f63aa4c1cc4396d7ff0a166dcc48cbf6405479210dae69797e63b95f3d503887b4004f8102dfe0106c4c"
     "7d2511f19fbaa5a8cda122408faf613116e892a850b25bfa2fe864f7f7e1fb691238d8e83a6797e19b4167fa"
     "1dd69f2b5a37226528594c22b5dbd466151695c39156eb0c42445d1ee4177f69ecbf05a7d9a766cb4353e163"
     "251ab8fcb2c0afddcee05184e6683e21d8f89d94b2b22646edf24b792d3cadb511fde00ff3b14ae8651e96c5"
     "f7e3bae8f015fbd21e947e3d54709e8d71414e1371571b48e1395159d391bf40111444772f1105c6dbf1d05a"
     "dff019a2a863c2435c0e7da6eb68130d12e3b66fe57c0a73e0e436e231e7d04f51162014565ccbb850f66291"
     "6ae06f6aaef43e161c450a54bb5d4ed65c8efccdc91a6654a7e4fc1e9b1069600f08df5edc58b74ae0371219"
     "69a6b8c1dbb702522c46acedd6844af7968c9b0b8c5817682584fd4a031522f43a534241f096d3d08bdddd8b"
     "59fd44f0592476889a7ff4de8052c3ea911e7a6c271e42e4c2e4727775b0e7464ac8fe2e54746bab931c0cf5"
     "463d76f615bda98b7f3a6f1aafb601477b0f9ba84a28dec248a3f8fd21d5c508a189fc54d1435a0e866c819a"
     "7c73bafbd9f904e34e3025c9bc213ee21292adc5015b1fbdfed5f47a3dbc95a2535405db331fbb37074ea3dd"
     "2a04e9caceb1e2345ccdd1f39c5964a57cdf3366823585aa03351dc8fa5daebc8499d453e028bd243e229935"
     "9b0783572f71b8e197746908706d0410b635cadc28beb40ef1b21dff8a5f30a884591b39e265f4ee30098e80"
     "eb43581c522c39f49c649fc484a7c2983a0ed76e397c43ded72ef753e346bcb24aa7bae09a4dec8792f7ab61"
     "15198be996dcb1169ac85a4f"},
    {24, 0, Parity::kOdd, 8192, 150, 160,
     "f0f8d06d7a134071063233fee4eae0817226cc4dda593d99ecd4a8b8ee302692375f69cd0cb4156b28b8296c"
     "9e5ca163f20612c0bad84adc25d442d28ac22ae9d12c2fa8c856ccbafc1bf5b492738282cdafec1f27c9d0ca"
     "695cd71ae8f52902aee1b7b45103a1736d6098237b476a895c893498698c0015fd9393b6cbe2422096049db5"
     "f2dc3de7b28b5947460627cb5aac331ea9cde79db9c42c28c374ea0e5bec94cdadfdaaec6dbe52a1c3533781"
     "76530b41b5467e0e73ab909d5928bde7a8d63c421b14bc94884e00be8569200e511beb360950834466105883"
     "bcaffd9d200a3b32c6ab8bc97f3517a0103cccc8c0debf4bf9847a18811865c5d7c45edebf99c9715a749672"
     "1c8b9ec8e4437d947218e3e42270b2d6afaefb4610d4b661c9fed67955ce0e1e480583670cdf9851f4c1246e"
     "9f7aa1526a381b5748caf039bc7f811ad8c8e455e33492868d844b7f7c4772761d8da333e8a42e95e9f6da50"
     "3db0d06463d71a0c306c6f838c4c382ecd1637084fd16f699e82d083a1937585028ded0b139c4b3e19470b71"
     "c64a5a013a6f777abe084d8d7465ffdc792bf5b1224256fd354f5ae80c2ae39646f4535e0b28f68b7d1b96ec"
     "5a6f8a6b22368a24e710450a557e734e0a103e60fc60b779a7ab6f90dea5ed91f54664dbca9a7b4d06175fcc"
     "38c96d8547e6a327ed86cacdbbadc1eb3411933acaf6621f2d569ac78e57c318a05ea6fd1395b4b7e284b041"
     "e4f4795b2081e58ac66e3f9670cc282f6ee330ad746fe48e040adac2ab043d33f6aee3ff18f13aa6f02d8603"
     "09ae5817df3c38b1dbd457db142848055943de68a4127bd73a9f063610a5738111e06c562941fc2ff472ce45"
     "9e61d56324ee0bc1c8b0d9f9ead62104f872834f0746a895beab108aa1d9d24d06f8ac07db0482f71ebb2a50"
     "b6f3aebcdf04ebed447e995b0b29e5ec8f2acf5cf4f52954f883c74d4c46a4ea57152a266bea08c36c9a016d"
     "e36ee7f2ce46257f00038ab7183be22e11609575926fe3a9d7002ef67ad5c16470ec38ab890632d7f81bb702"
     "8b433d3919f278bd9e199fb92f2734f63b51eecb0f3590b733a29ff5995e27efb380b0a7618eaa477fc0c26d"
     "e5b66fabe0f535367156ecb24a74c50e52cdd0d54930404a65bad366346bb3fcb7a776d07e62fea51bdb5c96"
     "5150f5d0cbfc60eeebbaa0f55aff17f843be94df3d17e58123e983ed79196ac42aba99d24ff166a1ab60436e"
     "66bb5d2d593db0723b98582fff8e47acccc723dd90e89822a947c33777d800e749ea633653a8a86a95cda732"
     "ddfea3280a8ad277df95f8a9fed6ea98f4cea5b4e1873519c6b3eed02d05ffd547b013882a433638811d170e"
     "f39197247950162616c161b3138edcbda3415d8ef38ee7c69780a1592a18ce10ccdbfe282e958c883bd1c4d6"
     "102148cd31062cd480ba54f5"},
    {25, 7777, Parity::kOdd, 8000, 40, 41,
     "1cec94ec46e2f2f69a827fd815bd821f2d1a0f9220d78c9b97dea7a45714878c1823249cb384023496fee767"
     "c1af9977b1d6e0fdeffa68551d97e8bf8fc2d80a3be5b46a21240d3e51a92619b13a2035909183ff9e45b5ad"
     "c66ab5ef643932f7b5731c9c1d1e98cb2dc8bee94f7341d1218efc76cbf988aeb1ab7e5116aca2047660799b"
     "9a487e4a1653bb9afdd7bfc865f696452cec6d644fd063bd99e30506761b274690009d3e00408e9baf0ef15a"
     "0169249b09e4a46870dd8db398b9e460aefb64d446c19698bec2463a7595e3d833865b7508510122a749fd5d"
     "bf1e3a81da4c66f20f42fc10ec3107fa28297f7ee884b57987e10af67d12ec8d24adde26a3422188a753ea39"
     "fe6387641290282381289568a07854cc0443041d38a67862a7519f8ce89b7791346d75d2cea6f2d60be98d07"
     "64f798ccc14d12d7a5f05abcf6f0e5483233bb45ef20d882aa7c3ece36c418666e07252cc8392b70333b7275"
     "01ef412d46ce11c0aaf1a1a829cfd29cb235fc80f21db32e3c4d7ac219c8a890fad566f931e372bd2bce67d3"
     "6e81ed17d1a29b4370793740dcbc39330b1150a5810ff27a28965b0a7323fca4fd122d41551dcc9900ed5a06"
     "c798ecd5e001cbcedde6fdc932c5cd6d1932e2e25dde93a54be41103eca60430f442c9c86bb5542c81333042"
     "0e04646d3136e8956a2f10eea29f56b1c103a521e0f728f0c7c5f9dde8fa76ed9cc4db3f9a759670febf7a0a"
     "1656a20c114f6e6826af1e7dcc3b292812dffa3c9d8e0f000232536feef49c3249c9de1ec42de23310fdf52e"
     "87158f747e3e0bb52d535dd8429646e9d6ed838ff89d49888106eafb57b33d5ff648df13c14cb574b8f8e214"
     "d4ac701939710f5d33e6dbad62e4791160b65b5362b6395088593cea206a49c4f437bef8209bbe07618488e6"
     "69fcbb3e15640dbb414f4ea3b2511e33f092b46634f8f5d0e839306f70393e70ceb7155de3164ad8464cf480"
     "cd47fe681e2a100ea62f89702365e38e5097f7ed8a6c9c1088ea20e7fd244e9075e3c807a3fba2e7c53423c4"
     "a1c5bfd6ce310279f99c9ad09b57f4960b6e773bcf351cb90a92867414a70e7ab06a6882a390ae5e4752b854"
     "7c337c65dbcffbfdd3fcaad72930a6f891684c8e144b49abe8289685534fbd52e664778e87912a5bc51acd8a"
     "1cf4decbe177694e87e9851357c22540abe9381f12747c372f37230de5bd8670afdefb84188da34a14fe717e"
     "dbffd4dcc4230b9c0944efc06941d64c5459f25c9d18a187f310c400f7ba460b26e84f5f92c600d0b8ac6937"
     "ad9f20b8cf91e78ee6dbca966487387c7e97d15816ea5d2194ae8bc6c14d573012b36207fafd1eba176f43ab"
     "64f690b32"},
};

}  // namespace quorlin_test

#endif
