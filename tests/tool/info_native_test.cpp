// `quorlin info` as a user runs it: the rule that decided, the routine of
// every slot, and with --timings the ticks of every candidate this processor
// runs.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/disabled_features.h"
#include "memory/masked_compare.h"
#include "tests/support/cpu.h"
#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using Info = ToolTest;

std::vector<std::string> Tokens(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

// The lines of `text` after the line that starts with `heading`, up to the
// first that is not indented.
std::vector<std::string> Section(const std::string &text, const std::string &heading) {
  std::istringstream lines(text.substr(text.find("\n" + heading) + 1));
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> section;
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) section.push_back(line);
  return section;
}

bool RunnableInSlot(int slot, const std::string &name) {
  for (const Candidate *c : RunnableCandidates(slot)) {
    if (name == c->name) return true;
  }
  return false;
}

TEST_F(Info, SaysTheNativeRuleDecidedAndWhatEverySlotHolds) {
  const ToolResult r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("selection: native rule"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("win32 DLL's 3DNow! rule on this processor: ") != std::string::npos,
            QUORLIN_ARCH_X86 != 0);
  EXPECT_EQ(r.out.rfind("processor:", 0), 0u) << r.out;
  const std::vector<std::string> slots = Section(r.out, "slots:");
  ASSERT_EQ(slots.size(), size_t{kSlotCount}) << r.out;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::vector<std::string> t = Tokens(slots[slot]);
    ASSERT_GE(t.size(), 3u) << slots[slot];
    EXPECT_EQ(t[0], std::to_string(slot));
    std::string held = t.back() == "(default)" ? t[t.size() - 2] : t.back();
    EXPECT_TRUE(RunnableInSlot(slot, held)) << slots[slot];
  }
}

// The variant kinds as info heads their columns: their names lower-cased.
std::vector<std::string> VariantColumns() {
  std::vector<std::string> columns;
  for (int v = 0; v < kVariantCount; ++v) {
    std::string name = VariantNames[v];
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    columns.push_back(name);
  }
  return columns;
}

// Every timed job has a row, in slot order: ticks under each variant this
// processor runs a candidate of, "-" under the others, and a runnable
// candidate as the fastest. A variant gets a column when some row has its
// ticks, and only then.
TEST_F(Info, TimingsShowEveryRunnableCandidatesTicks) {
  const ToolResult r = Run({"info", "--timings"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = Section(r.out, "timings");
  ASSERT_GE(rows.size(), 2u) << r.out;
  const std::vector<std::string> header = Tokens(rows[0]);
  ASSERT_GE(header.size(), 3u) << rows[0];  // slot, variants, fastest
  const std::vector<std::string> variant_columns = VariantColumns();
  std::vector<int> columns;  // the variant of each column
  for (size_t i = 1; i + 1 < header.size(); ++i) {
    const auto found = std::find(variant_columns.begin(), variant_columns.end(), header[i]);
    ASSERT_NE(found, variant_columns.end()) << header[i];
    columns.push_back(static_cast<int>(found - variant_columns.begin()));
  }
  std::map<int, int> rows_of_slot;
  std::vector<bool> runs_anywhere(kVariantCount, false);
  int previous_slot = -1;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> t = Tokens(rows[i]);
    ASSERT_GE(t.size(), columns.size() + 3) << rows[i];
    const int slot = std::stoi(t[0]);
    EXPECT_GT(slot, previous_slot) << rows[i];
    previous_slot = slot;
    ++rows_of_slot[slot];
    std::vector<bool> runs(kVariantCount, false);
    for (const Candidate *c : RunnableCandidates(slot)) runs[c->variant] = true;
    for (int v = 0; v < kVariantCount; ++v) runs_anywhere[v] = runs_anywhere[v] || runs[v];
    const size_t first_tick = t.size() - 1 - columns.size();
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string &ticks = t[first_tick + c];
      EXPECT_EQ(ticks != "-", runs[columns[c]]) << rows[i] << " (" << header[1 + c] << ")";
    }
    EXPECT_TRUE(RunnableInSlot(slot, t.back())) << rows[i];
  }
  for (int v = 0; v < kVariantCount; ++v) {
    EXPECT_EQ(std::count(columns.begin(), columns.end(), v), runs_anywhere[v] ? 1 : 0)
        << variant_columns[v];
  }
  // The two slots the features decide alone have no row; every other one has one.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const bool untimed = slot == kSlotNormalize || slot == kSlotPowMod;
    EXPECT_EQ(rows_of_slot[slot], untimed ? 0 : 1) << "slot " << slot;
  }
}

// QUORLIN_DISABLE set to `list` for the tool this test runs; the test
// process's own value is put back afterwards.
class WithDisabled {
 public:
  explicit WithDisabled(const std::string &list) {
    const char *saved = std::getenv("QUORLIN_DISABLE");
    had_ = saved != nullptr;
    if (had_) saved_ = saved;
    setenv("QUORLIN_DISABLE", list.c_str(), 1);
  }
  ~WithDisabled() {
    if (had_) {
      setenv("QUORLIN_DISABLE", saved_.c_str(), 1);
    } else {
      unsetenv("QUORLIN_DISABLE");
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Used by the x86 cases only.
[[maybe_unused]] const Candidate *Named(const std::string &name) {
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (name == Candidates[i].name) return &Candidates[i];
  }
  return nullptr;
}

std::string Line(const std::string &text, const std::string &start) {
  const size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The features the processor reports present, by the names info prints.
std::vector<std::string> PresentFeatures(const std::string &out) {
  std::vector<std::string> present;
  for (const std::string &t : Tokens(out.substr(0, out.find('\n')))) {
    if (t[0] == '+') present.push_back(t.substr(1));
  }
  return present;
}

#if QUORLIN_ARCH_X86
TEST_F(Info, DisabledFeaturesKeepTheirCandidatesOutOfEverySlot) {
  WithDisabled disabled("avx512,avx2,bogus");
  const ToolResult r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> slots = Section(r.out, "slots:");
  ASSERT_EQ(slots.size(), size_t{kSlotCount}) << r.out;
  for (const std::string &slot : slots) {
    const std::vector<std::string> t = Tokens(slot);
    const Candidate *held = Named(t.back() == "(default)" ? t[t.size() - 2] : t.back());
    ASSERT_NE(held, nullptr) << slot;
    EXPECT_EQ(held->needs & (kNeedsAvx2 | kNeedsAvx512 | kNeedsIfma | kNeedsVclmul | kNeedsVbmi), 0)
        << slot;
  }
  // What it removed: those of the named features (and IFMA with AVX-512)
  // that this processor has.
  const CpuFeatures processor = DecodeCpuFeatures(&LiveAttachPlatform);
  std::string removed;
  if (processor.avx2) removed += " avx2";
  if (processor.avx512) removed += " avx512";
  if (processor.ifma) removed += " avx512ifma";
  if (processor.vbmi) removed += " avx512vbmi2";
  EXPECT_EQ(Line(r.out, "QUORLIN_DISABLE="),
            "QUORLIN_DISABLE=avx512,avx2,bogus: treated as absent:" +
                (removed.empty() ? " nothing" : removed))
      << r.out;
  EXPECT_NE(r.out.find("\n  not a feature name, ignored: 'bogus'\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  // Function08's own choice keeps them out as well.
  EXPECT_EQ(Line(r.out, "Function08 "),
            "Function08 masked compare (no slot, the widest that runs): MaskedCompareScalar "
            "(default)")
      << r.out;
}
#endif

// Function08 names the widest masked compare this processor runs.
TEST_F(Info, NamesFunction08sMaskedCompare) {
  const ToolResult r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> t = Tokens(Line(r.out, "Function08 "));
  ASSERT_GE(t.size(), 2u) << r.out;
  const std::string held = t.back() == "(default)" ? t[t.size() - 2] : t.back();
  std::string widest;
  for (uint32_t i = 0; i < MaskedCompareCandidateCount; ++i) {
    if (CpuCanRun(MaskedCompareCandidates[i].needs)) widest = MaskedCompareCandidates[i].name;
  }
  EXPECT_EQ(held, widest) << r.out;
}

// Every name info prints is one the variable knows, and naming them all
// takes every feature the processor has.
TEST_F(Info, EveryFeatureNameItPrintsIsOneTheVariableTakes) {
  const ToolResult plain = Run({"info"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string all, expected;
  for (const std::string &t : Tokens(plain.out.substr(0, plain.out.find('\n')))) {
    // The features, each +name or -name; a family without any says so in words.
    if (t[0] != '+' && t[0] != '-') continue;
    all += (all.empty() ? "" : ",") + t.substr(1);
  }
  for (const std::string &name : PresentFeatures(plain.out)) expected += " " + name;
  WithDisabled disabled(all);
  const ToolResult r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("not a feature name"), std::string::npos) << r.out;
  EXPECT_EQ(Line(r.out, "QUORLIN_DISABLE="), "QUORLIN_DISABLE=" + all + ": treated as absent:" +
                                                 (expected.empty() ? " nothing" : expected));
  // Nothing left to choose from: every slot keeps its default.
  for (const std::string &slot : Section(r.out, "slots:")) {
    EXPECT_EQ(Tokens(slot).back(), "(default)") << slot;
  }
}

}  // namespace
}  // namespace quorlin_test
