// The tool's subcommands. Each returns the process exit status: 0 success,
// 1 a negative answer (not found, different), 2 bad usage or input.
#ifndef QUORLIN_TOOL_COMMANDS_H
#define QUORLIN_TOOL_COMMANDS_H

#include <string>
#include <vector>

namespace quorlin_tool {

using Args = std::vector<std::string>;

struct Command {
  const char *name;
  const char *synopsis;  // one line for `quorlin --help`
  const char *help;      // the subcommand's own --help, with an example
  int (*run)(const Args &args);
};

// Prints "quorlin: <message>" on stderr and returns 2.
int UsageError(const std::string &message);

// Besides returning UsageError(...), a subcommand may throw InputError
// (tool/io.h): main() prints "quorlin: COMMAND: <message>" and exits with 2.

int RunInfo(const Args &args);
int RunCmp(const Args &args);
int RunFind(const Args &args);
int RunPos(const Args &args);
int RunTransform(const Args &args);
int RunCrc(const Args &args);
int RunNormalize(const Args &args);
int RunPowmod(const Args &args);

}  // namespace quorlin_tool

#endif
