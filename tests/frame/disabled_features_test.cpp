// QUORLIN_DISABLE's list: which features each list takes away, and that the
// DLL never reads the variable.
#include "frame/disabled_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace quorlin_test {
namespace {

CpuFeatures Everything() {
  CpuFeatures f = {};
  for (uint8_t *p = reinterpret_cast<uint8_t *>(&f); p < reinterpret_cast<uint8_t *>(&f + 1); ++p) {
    *p = 1;
  }
  return f;
}

std::set<std::string> Missing(const CpuFeatures &f) {
  std::set<std::string> missing;
  for (int i = 0; i < kFeatureNameCount; ++i) {
    if (!HasNamedFeature(&f, i)) missing.insert(FeatureNames[i]);
  }
  return missing;
}

TEST(DisabledFeatures, EachListTakesWhatItNamesAndWhatExistsOnlyThroughIt) {
  const struct {
    const char *list;
    std::set<std::string> missing;
  } cases[] = {
      {"", {}},
      {",,", {}},
      {"mmx", {"mmx"}},
      {"avx512,vpclmulqdq", {"avx512", "avx512ifma", "vpclmulqdq"}},
      {"avx512,avx2", {"avx2", "avx512", "avx512ifma"}},
      {"avx512ifma", {"avx512ifma"}},
      {"zmm-state", {"zmm-state", "avx512", "avx512ifma"}},
      {"ymm-state", {"ymm-state", "avx2", "vpclmulqdq", "zmm-state", "avx512", "avx512ifma"}},
      {" adx , mmx ", {"adx", "mmx"}},
      {"sse4.1,3dnow", {"sse4.1", "3dnow"}},
      // Unknown words, prefixes and case variants take nothing.
      {"avx", {}},
      {"AVX2", {}},
      {"avx2x,avx51", {}},
      {"avx2;mmx", {}},
      {"bogus,bmi2,", {"bmi2"}},
  };
  for (const auto &c : cases) {
    CpuFeatures f = Everything();
    DisableNamedFeatures(&f, c.list);
    EXPECT_EQ(Missing(f), c.missing) << "'" << c.list << "'";
    EXPECT_EQ(f.cpuid, 1) << c.list;
    EXPECT_EQ(f.extended_leaf, 1) << c.list;
  }
}

TEST(DisabledFeatures, EveryNameIsFoundAsItselfAlone) {
  for (int i = 0; i < kFeatureNameCount; ++i) {
    const std::string name = FeatureNames[i];
    EXPECT_EQ(FindFeatureName(name.data(), static_cast<uint32_t>(name.size())), i) << name;
    EXPECT_EQ(FindFeatureName(name.data(), static_cast<uint32_t>(name.size() - 1)),
              name == "sse2" ? FindFeatureName("sse", 3) : -1)
        << name;
  }
}

// Natively ReadCpuFeatures is the processor's answer less the list; the DLL
// has no configuration and reads the same features whatever is set.
TEST(DisabledFeatures, ReadCpuFeaturesHonoursTheVariableNativelyOnly) {
  const char *saved = std::getenv("QUORLIN_DISABLE");
  const std::string kept = saved != nullptr ? saved : "";
#if defined(_WIN32)
  _putenv("QUORLIN_DISABLE=mmx,sse2");
#else
  setenv("QUORLIN_DISABLE", "mmx,sse2", 1);
#endif
  const CpuFeatures processor = DecodeCpuFeatures(&LiveAttachPlatform);
  const CpuFeatures read = ReadCpuFeatures();
#if defined(_WIN32)
  EXPECT_EQ(DisabledFeatureList(), nullptr);
  EXPECT_EQ(read.mmx, processor.mmx);
  EXPECT_EQ(read.sse2, processor.sse2);
  _putenv(("QUORLIN_DISABLE=" + kept).c_str());
#else
  EXPECT_STREQ(DisabledFeatureList(), "mmx,sse2");
  EXPECT_EQ(read.mmx, 0);
  EXPECT_EQ(read.sse2, 0);
  EXPECT_EQ(read.sse, processor.sse);
  if (saved != nullptr) {
    setenv("QUORLIN_DISABLE", kept.c_str(), 1);
  } else {
    unsetenv("QUORLIN_DISABLE");
  }
#endif
}

}  // namespace
}  // namespace quorlin_test
