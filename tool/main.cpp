#include <cstdio>
#include <cstring>
#include <new>

#include "tool/commands.h"
#include "tool/io.h"

namespace quorlin_tool {

// Returns the status as well as printing, so a caller can report and return in one statement.
// RunCrc instead stores the 2 and goes on to its next file.
int UsageError(const std::string &message) {
  std::fprintf(stderr, "quorlin: %s\n", message.c_str());
  return 2;
}

namespace {

const Command kCommands[] = {
    {"info", "processor features, what attach chose and the routine each slot holds",
     "usage: quorlin info [--timings]\n"
     "Prints the processor's features, the rule that chose the routines when\n"
     "the library attached (natively the fastest candidate this processor runs;\n"
     "also what the win32 DLL's 3DNow! rule makes of this processor), and, slot\n"
     "by slot, the routine that each slot of the dispatch table holds.\n"
     "--timings  also runs attach's timing jobs again, on every candidate this\n"
     "           processor runs, and prints each timed slot's tick counts per\n"
     "           variant and the candidate the selection would keep; the table\n"
     "           in use is not changed.\n"
     "example: quorlin info --timings\n",
     RunInfo},
    {"cmp", "tell whether two files hold the same bytes (exit 0 or 1)",
     "usage: quorlin cmp [--mask MASKFILE] A B\n"
     "Tells whether files A and B hold the same bytes, as 'cmp -s' does:\n"
     "nothing is printed, the exit status is 0 when they are equal and 1 when\n"
     "they differ (in any byte or in length). Either may be '-', standard input.\n"
     "  --mask MASKFILE  compare only the bytes the mask selects: byte i of the\n"
     "                   files when bit i%8 (the lowest first) of mask byte i/8\n"
     "                   is set. The mask must cover the files and select at\n"
     "                   least one byte; files of up to 4294967295 bytes.\n"
     "example: quorlin cmp old.bin new.bin && echo same\n"
     "example: quorlin cmp --mask fields.mask old.rec new.rec\n",
     RunCmp},
    {"find", "offset of the first occurrence of a pattern in a file (exit 1: none)",
     "usage: quorlin find [--hex] PATTERN [FILE]\n"
     "Prints the 0-based byte offset of the leftmost occurrence of PATTERN in\n"
     "FILE (standard input when FILE is '-' or absent), like 'grep -b -o' but\n"
     "for exact bytes: no regular expression, no case folding, no line\n"
     "structure. Exit status 1, with nothing printed, when it does not occur.\n"
     "Files of any size are searched, in overlapping windows.\n"
     "  --hex  PATTERN is raw bytes in hex, e.g. 00ff41\n"
     "example: quorlin find --hex 89504e47 picture.bin\n",
     RunFind},
    {"crc", "the two-lane CRC-32 of each file",
     "usage: quorlin crc [--init HEX] [FILE...]\n"
     "Prints the two-lane CRC-32 of each FILE (standard input when there is\n"
     "none or FILE is '-') as 8 hex digits and the name, as the *sum tools do.\n"
     "One lane runs over the bytes at even offsets, one over those at odd\n"
     "offsets (MSB-first, polynomial 0x04C11DB7, no inversion), both from the\n"
     "start value, and the value is their XOR: what one Function03 call over\n"
     "the whole file gives. The file is read a piece at a time (a large one by\n"
     "several threads at once) and the pieces' values are joined by the CRC's\n"
     "linearity. A file of 4294967296 bytes or more, beyond the count of one\n"
     "call, gets the value that such a call would give if it could take the\n"
     "file: the same two lanes over all of its bytes, joined the same way.\n"
     "A file that cannot be read, or that changes while it is read, is reported\n"
     "and the others are still done, with exit status 2.\n"
     "  --init HEX  the start value, a 32-bit hex number (default 0). Both lanes\n"
     "              start from it, so in a file of even length it cancels out\n"
     "              (the value is that of start 0); it changes the value of a\n"
     "              file of odd length, and is the value of an empty one.\n"
     "example: printf abc | quorlin crc --init ffffffff    (prints f9825dc8  -)\n",
     RunCrc},
    {"pos", "1-based position of one string in another (0 and exit 1: none)",
     "usage: quorlin pos [--hex] PATTERN STRING\n"
     "Prints the 1-based position in STRING of the leftmost occurrence of\n"
     "PATTERN, or 0 (with exit status 1) when it does not occur. Positions\n"
     "count bytes, not characters: a UTF-8 character of two bytes counts two.\n"
     "  --hex  PATTERN and STRING are raw bytes in hex\n"
     "example: quorlin pos aba xababa    (prints 2)\n",
     RunPos},
    {"normalize", "decode, clean and upper-case text, split into lines",
     "usage: quorlin normalize [--capacity N] [--json] [FILE]\n"
     "Undoes percent-escapes (%41, %u0041) until none are left, drops white\n"
     "space, control bytes, bytes 0x7F and above and \" ' ( ) + `, upper-cases\n"
     "a to z, and prints the lines, one per output line: at most 499 lines of\n"
     "at most 255 characters (a longer line goes on in the next one), empty\n"
     "lines left out; a text that keeps no character at all (an empty input\n"
     "too) prints one empty line. Reads FILE, or standard input when it is\n"
     "'-' or absent, up to 4294967295 bytes. When the line limit or the\n"
     "capacity leaves characters out, one line on stderr says which, after how\n"
     "many input bytes.\n"
     "  --capacity N  the output's size in bytes; only the first N bytes of\n"
     "                the input take part (default: all of it)\n"
     "  --json        print {\"lines\": [...], \"line_starts\": [...], \"total\": N}:\n"
     "                the 1-based start of each line in the joined text, then\n"
     "                the total number of characters; a cut text adds\n"
     "                \"cut\": {\"by\": \"lines\" or \"capacity\", \"after\": N, \"of\": M}\n"
     "example: printf 'ab c\\n%%41%%2541\\n' | quorlin normalize --json\n",
     RunNormalize},
    {"powmod", "BASE to the power EXPONENT modulo MODULUS, up to 8192 bits",
     "usage: quorlin powmod BASE EXPONENT MODULUS\n"
     "Prints BASE^EXPONENT mod MODULUS. Each number is decimal, or hex after\n"
     "0x, of up to 8192 bits; the result is hex (0x...) when any of the three\n"
     "is, else decimal. MODULUS must not be 0.\n"
     "example: quorlin powmod 4 13 497    (prints 445)\n",
     RunPowmod},
    {"transform", "apply XOR, ADD, SUB, ROL, ROR, NEG, NOT, INC or DEC to each element",
     "usage: quorlin transform --op OP --width W [--operand HEX] [--hex] [IN [OUT]]\n"
     "Applies OP to every W-byte little-endian element of IN (standard input\n"
     "when IN is '-' or absent) and writes the result to OUT (standard output\n"
     "when OUT is '-' or absent). Arithmetic wraps modulo 2^(8W). Bytes after\n"
     "the last whole element are copied unchanged. OUT is replaced only once\n"
     "the whole result is ready, and not at all on an error, a signal that\n"
     "ends the tool, or an IN that changes while it is read; IN may be OUT.\n"
     "  --op OP        xor, add, sub (with the operand), rol, ror (rotate by the\n"
     "                 operand's bit count), neg, not, inc, dec (no operand)\n"
     "  --width W      element size in bytes: 1, 2, 4 or 8\n"
     "  --operand HEX  a hex number that fits in W bytes; for rol and ror the\n"
     "                 bit count, 0 to 0x1f\n"
     "  --hex          the operand is raw bytes as they lie in memory (W bytes,\n"
     "                 lowest first; one byte for rol and ror)\n"
     "Inverses: xor undoes xor, sub add, ror rol, dec inc, neg neg, not not.\n"
     "Files of up to 4294967295 bytes, transformed a few MiB at a time.\n"
     "example: quorlin transform --op add --width 4 --operand 0x10 in.bin out.bin\n",
     RunTransform},
};

// The stream is a parameter because the same text is an answer on stdout when asked for and a
// complaint on stderr when no command is given.
void PrintHelp(FILE *out) {
  // Unlike the help texts of the commands, this text is itself the format string, so a percent
  // sign added here must be doubled.
  std::fprintf(out,
               "usage: quorlin COMMAND [ARGS...]\n"
               "Fast low-level routines over raw memory, from the shell.\n\ncommands:\n");
  for (const Command &c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.synopsis);
  std::fprintf(out,
               "\n'quorlin COMMAND --help' describes one command; 'man quorlin' all of them;\n"
               "'quorlin --version' prints the version.\n"
               "example: quorlin cmp old.bin new.bin && echo same\n");
}

// Looks through the arguments before the command parses them, so a help flag wins even beside
// arguments the command would reject. A "--" ends the search: "quorlin find -- --help" goes to
// RunFind, while "quorlin find --help" prints the help.
bool AsksForHelp(const Args &args) {
  for (const std::string &a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Runs the command and flushes what it printed. Bad input it throws, output
// that cannot be written (a full disk, a closed standard output, a closed
// pipe where SIGPIPE is ignored; else SIGPIPE ends the tool, as it does cat)
// and an input too large for the memory the machine gives each become one
// line on stderr, with the command's name, and status 2.
template <typename Work>
int Run(const char *name, Work work) {
  try {
    const int status = work();
    // Flushing inside the try block lets a late write failure override the command's own status.
    // If find prints an offset and returns 0 but the disk is full, the flush throws and the result
    // is 2. Without it the text would be written at exit, after the status was settled.
    FlushStandardOutput();
    return status;
  } catch (const InputError &e) {
    // UsageError puts "quorlin: " in front, so an error from cmp reads "quorlin: cmp: ...".
    return UsageError(std::string(name) + ": " + e.what());
  } catch (const std::bad_alloc &) {
    // By the time this handler runs, the command's buffers have been released by unwinding, which
    // leaves room for building the short message.
    return UsageError(std::string(name) + ": not enough memory for the input");
  }
}

}  // namespace
}  // namespace quorlin_tool

int main(int argc, char **argv) {
  using namespace quorlin_tool;
  GuardStandardStreams();
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
    return Run("--help", [] {
      PrintHelp(stdout);
      return 0;
    });
  }
  if (name == "--version") {
    return Run("--version", [] {
      std::printf("quorlin %s\n", QUORLIN_VERSION);
      return 0;
    });
  }
  // "quorlin help COMMAND" is "quorlin COMMAND --help".
  const bool help = name == "help";
  const std::string wanted = help ? argv[2] : name;
  for (const Command &c : kCommands) {
    if (wanted != c.name) continue;
    const Args args(argv + 2, argv + argc);
    if (help || AsksForHelp(args)) {
      return Run(c.name, [&c] {
        std::fputs(c.help, stdout);
        return 0;
      });
    }
    return Run(c.name, [&c, &args] { return c.run(args); });
  }
  return UsageError("unknown command '" + wanted + "' (see 'quorlin --help')");
}
