// QUORLIN_DISABLE's list: which features each list takes away, and that the
// DLL never reads the variable.
#include "frame/disabled_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace quorlin_test {
namespace {

// Checks how a comma-separated list of names clears flags in CpuFeatures. The list tests start
// from a set whose every byte is 1, so whatever Missing reports afterwards was taken by
// DisableNamedFeatures, whatever processor runs the test. Further tests check the name lookup and
// the requirement table that the clearing relies on. The last one goes through the environment and
// the real processor, and puts the variable back before it ends.
CpuFeatures Everything() {
  CpuFeatures f = {};
  for (uint8_t *p = reinterpret_cast<uint8_t *>(&f); p < reinterpret_cast<uint8_t *>(&f + 1); ++p) {
    *p = 1;
  }
  return f;
}

// Walks the name table by index, so only flags that have a name can be reported. The set makes the
// result independent of table order and of the order of words in a list.
std::set<std::string> Missing(const CpuFeatures &f) {
  std::set<std::string> missing;
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    if (!HasNamedFeature(&f, static_cast<int>(i))) missing.insert(CpuFeatureFields[i].name);
  }
  return missing;
}

struct ListCase {
  const char *list;
  // The full expected loss: the names in the list plus whatever depends on them.
  std::set<std::string> missing;
};

#if QUORLIN_ARCH_X86
TEST(DisabledFeatures, EachListTakesWhatItNamesAndWhatExistsOnlyThroughIt) {
  // Losses run from a requirement to its dependants, through several steps: ymm-state takes
  // zmm-state, which in turn takes avx512 and its extensions. They do not run the other way, so
  // avx512ifma leaves avx512 in place. Only commas separate words, which makes "avx2;mmx" one
  // unknown word.
  const ListCase cases[] = {
      {"", {}},
      {",,", {}},
      {"mmx", {"mmx"}},
      {"avx512,vpclmulqdq", {"avx512", "avx512ifma", "avx512vbmi2", "vpclmulqdq"}},
      {"avx512,avx2", {"avx2", "avx512", "avx512ifma", "avx512vbmi2"}},
      {"avx512ifma", {"avx512ifma"}},
      {"zmm-state", {"zmm-state", "avx512", "avx512ifma", "avx512vbmi2"}},
      {"avx512vbmi2", {"avx512vbmi2"}},
      {"ymm-state",
       {"ymm-state", "avx2", "vpclmulqdq", "zmm-state", "avx512", "avx512ifma", "avx512vbmi2"}},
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
    // These two flags are outside what Missing is compared on, so they are checked directly: no
    // list here may clear them.
    EXPECT_EQ(f.cpuid, 1) << c.list;
    EXPECT_EQ(f.extended_leaf, 1) << c.list;
  }
}
#elif QUORLIN_ARCH_AARCH64
TEST(DisabledFeatures, EachListTakesWhatItNamesAndWhatExistsOnlyThroughIt) {
  const ListCase cases[] = {
      {"", {}},           {"pmull,sha3", {"pmull", "sha3"}}, {"sve", {"sve", "sve2"}},
      {"sve2", {"sve2"}}, {" asimd ,aes", {"asimd", "aes"}}, {"PMULL,sha,avx2", {}},
  };
  for (const auto &c : cases) {
    CpuFeatures f = Everything();
    DisableNamedFeatures(&f, c.list);
    EXPECT_EQ(Missing(f), c.missing) << "'" << c.list << "'";
  }
}
#else
TEST(DisabledFeatures, NoListTakesAnythingWhereNothingIsOptional) {
  for (const char *list : {"", "avx2", "mmx,pmull", "none"}) {
    CpuFeatures f = Everything();
    DisableNamedFeatures(&f, list);
    EXPECT_TRUE(Missing(f).empty()) << list;
    EXPECT_EQ(FindFeatureName(list, static_cast<uint32_t>(std::string(list).size())), -1) << list;
  }
}
#endif

// A name is found whole: a shorter piece of it only when that is a name too.
TEST(DisabledFeatures, EveryNameIsFoundAsItselfAlone) {
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    const std::string name = CpuFeatureFields[i].name;
    EXPECT_EQ(FindFeatureName(name.data(), static_cast<uint32_t>(name.size())), static_cast<int>(i))
        << name;
    // The expected index of the name less its last character, or -1. On AArch64, sve2 shortens to
    // sve, itself a name, so that index is expected.
    int shorter = -1;
    for (uint32_t j = 0; j < CpuFeatureFieldCount; ++j) {
      if (name.substr(0, name.size() - 1) == CpuFeatureFields[j].name)
        shorter = static_cast<int>(j);
    }
    // The dropped character still follows in memory, so this passes only if the lookup keeps to
    // the length it is given.
    EXPECT_EQ(FindFeatureName(name.data(), static_cast<uint32_t>(name.size() - 1)), shorter)
        << name;
  }
}

// Each family's rule names features of its own list, and a feature and its
// requirement are different ones.
TEST(DisabledFeatures, EveryRequirementJoinsTwoNamedFeatures) {
  for (uint32_t i = 0; i < CpuFeatureRequirementCount; ++i) {
    const FeatureRequirement &r = CpuFeatureRequirements[i];
    bool feature = false, requirement = false;
    // Requirements refer to features by their offset in CpuFeatures, so both sides are matched
    // against the offsets of the named fields.
    for (uint32_t j = 0; j < CpuFeatureFieldCount; ++j) {
      feature |= CpuFeatureFields[j].offset == r.feature;
      requirement |= CpuFeatureFields[j].offset == r.requirement;
    }
    EXPECT_TRUE(feature && requirement) << i;
    EXPECT_NE(r.feature, r.requirement) << i;
  }
}

// Natively ReadCpuFeatures is the processor's answer less the list; the DLL
// has no configuration and reads the same features whatever is set.
TEST(DisabledFeatures, ReadCpuFeaturesHonoursTheVariableNativelyOnly) {
  const char *saved = std::getenv("QUORLIN_DISABLE");
  // Copied before the variable is changed, since the pointer from getenv may not survive that;
  // afterwards saved only tells whether the variable was set.
  const std::string kept = saved != nullptr ? saved : "";
  // The family's first and last features (x86: mmx and avx512ifma).
  const int first = 0, last = static_cast<int>(CpuFeatureFieldCount) - 1;
  const std::string list = CpuFeatureFieldCount == 0 ? "none"
                                                     : std::string(CpuFeatureFields[first].name) +
                                                           "," + CpuFeatureFields[last].name;
#if defined(_WIN32)
  _putenv(("QUORLIN_DISABLE=" + list).c_str());
#else
  setenv("QUORLIN_DISABLE", list.c_str(), 1);
#endif
  const CpuFeatures processor = DecodeCpuFeatures(&LiveAttachPlatform);
  const CpuFeatures read = ReadCpuFeatures();
  // Stays the processor's full answer on Windows; the other branch takes the list from it.
  CpuFeatures expected = processor;
#if defined(_WIN32)
  EXPECT_EQ(DisabledFeatureList(), nullptr);
  // An empty value removes the variable here, so one that was unset ends up unset again.
  _putenv(("QUORLIN_DISABLE=" + kept).c_str());
#else
  EXPECT_EQ(DisabledFeatureList(), list);
  DisableNamedFeatures(&expected, list.c_str());
  if (CpuFeatureFieldCount > 0) {
    // Holds whether or not the processor has the feature, so the test does not depend on the
    // machine.
    EXPECT_FALSE(HasNamedFeature(&read, first));
    EXPECT_FALSE(HasNamedFeature(&read, last));
  }
  if (saved != nullptr) {
    setenv("QUORLIN_DISABLE", kept.c_str(), 1);
  } else {
    unsetenv("QUORLIN_DISABLE");
  }
#endif
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    EXPECT_EQ(HasNamedFeature(&read, static_cast<int>(i)),
              HasNamedFeature(&expected, static_cast<int>(i)))
        << CpuFeatureFields[i].name;
  }
}

}  // namespace
}  // namespace quorlin_test
