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

// A kind's column is its name lower-cased: "scalar", "sse2", "neon".
std::vector<std::string> VariantColumns() {
  std::vector<std::string> columns;
  for (const char *name : VariantNames) {
    std::string column = name;
    std::transform(column.begin(), column.end(), column.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    columns.push_back(column);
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
  const std::vector<std::string> kinds = VariantColumns();
  std::vector<int> columns;  // the variant of each column
  for (size_t i = 1; i + 1 < header.size(); ++i) {
    const auto found = std::find(kinds.begin(), kinds.end(), header[i]);
    ASSERT_NE(found, kinds.end()) << header[i];
    columns.push_back(static_cast<int>(found - kinds.begin()));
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
    EXPECT_EQ(std::count(columns.begin(), columns.end(), v), runs_anywhere[v] ? 1 : 0) << kinds[v];
  }
  // The two slots the features decide alone have no row; every other one has one.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const bool untimed = slot == kSlotNormalize || slot == kSlotPowMod;
    EXPECT_EQ(rows_of_slot[slot], untimed ? 0 : 1) << "slot " << slot;
  }
}

}  // namespace
}  // namespace quorlin_test
