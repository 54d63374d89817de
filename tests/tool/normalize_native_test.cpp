// quorlin normalize: Function02's lines, and with --json its line starts and total.
#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using NormalizeCommand = ToolTest;

std::string Repeat(const std::string &piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The rows fix these rules: letters come out in upper case, blanks and characters such as "(" and
// "+" are dropped, and empty lines vanish, though a text with nothing to keep still prints one
// empty line. Escapes are decoded before this, so %0a breaks a line, and %2541 becomes %41 and
// then A. A line holds 255 characters, the next one opens a new line, and 499 lines are the most.
TEST_F(NormalizeCommand, PrintsTheLines) {
  struct {
    // Capacity counts input bytes, newlines included: 3 takes "ab" and its newline from "ab\ncd",
    // and the second line is lost.
    std::vector<std::string> options;
    std::string input, out;
  } const cases[] = {
      {{}, "ab c\n(d)e+f\n\n%41%2541\nx", "ABC\nDEF\nAA\nX\n"},
      {{}, "%0a%0Ax%0ay", "X\nY\n"},
      {{}, "%u0041%u00e9b", "AB\n"},
      {{}, "\n\n \t\r\n", "\n"},
      {{}, "", "\n"},
      {{}, "a\\b{|}~", "A\\B{|}~\n"},
      {{}, Repeat("a", 255) + "bc\nd", Repeat("A", 255) + "\nBC\nD\n"},
      {{}, Repeat("x\n", 600), Repeat("X\n", 499)},
      {{"--capacity", "3"}, "abcdef", "ABC\n"},
      {{"--capacity=3"}, "ab\ncd", "AB\n"},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run(Words({"normalize"}, c.options, {Write("text", c.input)}));
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// Starts are 1-based positions among the kept characters, with one entry more than there are
// lines; that last entry equals the total. ABC, DEF, AA and X start at 1, 4, 7 and 9, followed by
// the total 9. Empty input gives one empty line, the start 1 and the total 0.
TEST_F(NormalizeCommand, JsonAddsTheLineStartsAndTotal) {
  struct {
    // Without the newline that ends the tool's output; the comparison adds it.
    std::string input, json;
  } const cases[] = {
      {"ab c\n(d)e+f\n\n%41%2541\nx",
       R"({"lines": ["ABC", "DEF", "AA", "X"], "line_starts": [1, 4, 7, 9, 9], "total": 9})"},
      {"%0a%0Ax%0ay", R"({"lines": ["X", "Y"], "line_starts": [1, 2, 2], "total": 2})"},
      {"", R"({"lines": [""], "line_starts": [1, 0], "total": 0})"},
      {"a\\b\nc", R"({"lines": ["A\\B", "C"], "line_starts": [1, 4, 4], "total": 4})"},
      {Repeat("a", 255) + "b", R"({"lines": [")" + Repeat("A", 255) +
                                   R"(", "B"], "line_starts": [1, 256, 256], "total": 256})"},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run({"normalize", "--json", Write("text", c.input)});
    EXPECT_EQ(r.out, c.json + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST_F(NormalizeCommand, ReadsStandardInput) {
  EXPECT_EQ(Run({"normalize"}, "hello\nworld").out, "HELLO\nWORLD\n");
  EXPECT_EQ(Run({"normalize", "--json", "-"}, "hi").out,
            R"({"lines": ["HI"], "line_starts": [1, 2], "total": 2})"
            "\n");
}

// A limit that leaves characters out is told in one line on stderr, with
// the input bytes taken, and in --json as "cut"; a text that fits, or whose
// rest holds nothing to keep, gets no note.
TEST_F(NormalizeCommand, SaysWhereALimitCutTheText) {
  const std::string lines499 = Repeat("x\n", 499);  // the 499th line ends at byte 997
  const std::string lines_note =
      "quorlin: normalize: the 499-line limit ends the text after 997 of 1000 input bytes; the "
      "rest is left out\n";
  struct {
    std::vector<std::string> options;
    // The expected stderr text and the value of "cut" in the JSON; both are empty when nothing
    // worth keeping was left out.
    std::string input, err, cut;
  } const cases[] = {
      {{}, lines499 + "yz", lines_note, R"({"by": "lines", "after": 997, "of": 1000})"},
      // The 256th character of the 499th line stops the walk at that character.
      {{},
       Repeat("x\n", 498) + Repeat("y", 256),
       "quorlin: normalize: the 499-line limit ends the text after 1251 of 1252 input bytes; "
       "the rest is left out\n",
       R"({"by": "lines", "after": 1251, "of": 1252})"},
      // Found past the first few KiB too: line 499 ends at byte 499 * 101 - 1.
      {{},
       Repeat(Repeat("a", 100) + "\n", 499) + "z",
       "quorlin: normalize: the 499-line limit ends the text after 50398 of 50400 input bytes; "
       "the rest is left out\n",
       R"({"by": "lines", "after": 50398, "of": 50400})"},
      // An escape that decodes to a character counts as one.
      {{},
       lines499 + "%41",
       "quorlin: normalize: the 499-line limit ends the text after 997 of 1001 input bytes; "
       "the rest is left out\n",
       R"({"by": "lines", "after": 997, "of": 1001})"},
      {{"--capacity", "4"},
       "ab\ncd",
       "quorlin: normalize: the capacity of 4 bytes ends the text after 4 of 5 input bytes; the "
       "rest is left out\n",
       R"({"by": "capacity", "after": 4, "of": 5})"},
      {{}, lines499, "", ""},
      {{}, lines499 + "\n \t\n", "", ""},
      {{}, Repeat("x\n", 498) + Repeat("y", 255), "", ""},
      {{"--capacity", "3"}, "ab\n  \n", "", ""},
      {{"--capacity", "5"}, "ab\ncd", "", ""},
  };
  for (const auto &c : cases) {
    const std::string text = Write("text", c.input);
    const ToolResult plain = Run(Words({"normalize"}, c.options, {text}));
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, c.err) << c.input.substr(c.input.size() - 8);
    // The same text again with --json: the note must still go to stderr, while stdout carries the
    // JSON.
    const ToolResult json = Run(Words({"normalize", "--json"}, c.options, {text}));
    EXPECT_EQ(json.err, c.err);
    const size_t at = json.out.find("\"cut\": ");
    // Skips the 7 characters of the key and leaves off the 2 that close the object and end the
    // line, 9 in all. This works only while "cut" is the last member of the object.
    EXPECT_EQ(at == std::string::npos ? "" : json.out.substr(at + 7, json.out.size() - at - 9),
              c.cut);
  }
}

TEST_F(NormalizeCommand, RefusesBadInput) {
  const std::string text = Write("text", "abc");
  ExpectRefused({"normalize", "--capacity", "0", text}, "--capacity 0 is too small");
  // 2^32, one more than 32 bits can hold.
  ExpectRefused({"normalize", "--capacity", "4294967296", text}, "too large");
  ExpectRefused({"normalize", "--capacity", "12k", text}, "'12k' is not a number");
  ExpectRefused({"normalize", Path("missing")}, "cannot open '" + Path("missing") + "'");
  ExpectRefused({"normalize", text, text}, "expected [FILE]");
  // A file of 2^32 bytes, one over the limit the message names; being sparse, it takes next to no
  // disk space.
  ExpectRefused({"normalize", Sparse("big", uint64_t{1} << 32, 0, "x")}, "more than 4294967295");
}

}  // namespace
}  // namespace quorlin_test
