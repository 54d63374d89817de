// The tool's --help, its command table and its manual page agree.
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using Help = ToolTest;

// The command names `quorlin --help` lists, two spaces in, under "commands:".
std::vector<std::string> ListedCommands(const std::string &help) {
  std::vector<std::string> names;
  // Starts at the heading, so indented lines above it are not taken for commands. Without the
  // heading, find gives npos and substr throws.
  std::istringstream lines(help.substr(help.find("commands:")));
  std::string line;
  // Drops the heading line, which is not indented and would end the loop below at once.
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    // The name runs from column 2 to the next space: in "  find PATTERN" that space is at 6, so 4
    // characters are taken. A line with a name alone gives npos, and substr then stops at the end
    // of the line.
    names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST_F(Help, EveryCommandHasHelpWithAnExampleAndAManualEntry) {
  const ToolResult top = Run({"--help"});
  ASSERT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("example: quorlin "), std::string::npos);
  const std::vector<std::string> names = ListedCommands(top.out);
  // Guards the loop below, which would pass without checking anything if the list came back empty.
  EXPECT_GE(names.size(), 2u) << top.out;
  std::ifstream man(QUORLIN_MAN_PAGE);
  const std::string manual((std::istreambuf_iterator<char>(man)), {});
  for (const std::string &name : names) {
    for (const std::vector<std::string> &ask :
         {std::vector<std::string>{name, "--help"}, std::vector<std::string>{"help", name},
          std::vector<std::string>{name, "-h"}}) {
      const ToolResult r = Run(ask);
      EXPECT_EQ(r.status, 0) << name;
      // rfind with position 0 matches at the very start only, so no text may come before the usage
      // line.
      EXPECT_EQ(r.out.rfind("usage: quorlin " + name, 0), 0u) << r.out;
      // The newline in the search makes the example start a line of its own; the next check
      // searches from there on, so that the command's name in the usage line cannot satisfy it.
      const size_t example = r.out.find("\nexample: ");
      ASSERT_NE(example, std::string::npos) << r.out;
      EXPECT_NE(r.out.find("quorlin " + name, example), std::string::npos) << r.out;
    }
    // Three ways the page can set a command in bold: alone on a .B line, inline, or inline with
    // its arguments after it. The character after the name keeps a longer name with the same
    // beginning from matching.
    const bool in_manual = manual.find(".B " + name + "\n") != std::string::npos ||
                           manual.find("\\fB" + name + "\\fR") != std::string::npos ||
                           manual.find("\\fB" + name + " ") != std::string::npos;
    EXPECT_TRUE(in_manual) << name << " has no entry in the manual page";
  }
}

// Every option a command's usage line names is in the manual page too.
TEST_F(Help, TheManualNamesEveryOption) {
  std::ifstream man(QUORLIN_MAN_PAGE);
  const std::string manual((std::istreambuf_iterator<char>(man)), {});
  for (const std::string &name : ListedCommands(Run({"--help"}).out)) {
    const std::string help = Run({name, "--help"}).out;
    // Only the first line is scanned; options named further down in the help are not checked here.
    const std::string usage = help.substr(0, help.find('\n'));
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
      const size_t end = usage.find_first_of(" ]=", at);
      // In "[--hex]" the dashes are at 1 and the bracket at 6, which leaves 6 - 1 - 2 = 3
      // characters, "hex". An option that ends the line gives npos, and substr takes the rest.
      const std::string option = usage.substr(at + 2, end - at - 2);
      // The page has to write each dash as \-, so a plain "--" in it does not count.
      EXPECT_NE(manual.find("\\-\\-" + option), std::string::npos)
          << name << " --" << option << " is not in the manual page";
    }
  }
}

TEST_F(Help, VersionIsTheProjectVersion) {
  const ToolResult r = Run({"--version"});
  EXPECT_EQ(r.out, std::string("quorlin ") + QUORLIN_PROJECT_VERSION + "\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Help, RefusesAMissingOrUnknownCommand) {
  const ToolResult none = Run({});
  // Only the status and the usage text are checked here, not the single "quorlin: " line that
  // ExpectRefused demands of the two calls below.
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("usage: quorlin COMMAND"), std::string::npos);
  ExpectRefused({"frobnicate"}, "unknown command 'frobnicate'");
  ExpectRefused({"help", "frobnicate"}, "unknown command 'frobnicate'");
}

}  // namespace
}  // namespace quorlin_test
