#include <cstdio>
#include <cstring>

#include "tool/commands.h"

namespace quorlin_tool {

int UsageError(const std::string &message) {
  std::fprintf(stderr, "quorlin: %s\n", message.c_str());
  return 2;
}

namespace {

const Command kCommands[] = {
    {"info", "processor features, what attach chose and the routine each slot holds",
     "usage: quorlin info [--timings]\n"
     "Prints the processor's features, which feature test decided what the\n"
     "library chose when it attached, and, slot by slot, the routine that each\n"
     "slot of the dispatch table holds.\n"
     "--timings  also runs attach's timing jobs on every candidate this\n"
     "           processor runs, whatever its features decided, and prints each\n"
     "           timed slot's scalar, MMX and SSE2 tick counts and the candidate\n"
     "           the selection would keep; the table in use is not changed.\n"
     "example: quorlin info --timings\n",
     RunInfo},
};

void PrintHelp(FILE *out) {
  std::fprintf(out,
               "usage: quorlin COMMAND [ARGS...]\n"
               "Fast low-level routines over raw memory, from the shell.\n\ncommands:\n");
  for (const Command &c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.synopsis);
  std::fprintf(out, "\n'quorlin COMMAND --help' describes one command.\n");
}

}  // namespace
}  // namespace quorlin_tool

int main(int argc, char **argv) {
  using namespace quorlin_tool;
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(stdout);
    return 0;
  }
  for (const Command &c : kCommands) {
    if (name != c.name) continue;
    const Args args(argv + 2, argv + argc);
    for (const std::string &a : args) {
      if (a == "--help" || a == "-h") {
        std::fputs(c.help, stdout);
        return 0;
      }
    }
    return c.run(args);
  }
  return UsageError("unknown command '" + name + "' (see 'quorlin --help')");
}
