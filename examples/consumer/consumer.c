/* A program that uses Quorlin as an installed package does: it includes
 * quorlin.h, links the library and calls the exports. The package tests
 * build it against a staged install (CMake, pkg-config and, as a Windows
 * host of Quorlin.dll, mingw) and run it; it exits 0 when every answer is
 * the expected one. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "quorlin.h"

static int failures = 0;

static void check(const char *what, uint32_t got, uint32_t expected) {
  printf("%-40s 0x%08lx%s\n", what, (unsigned long)got, got == expected ? "" : "  WRONG");
  if (got != expected) ++failures;
}

/* Function02's 500 line buffers: a 32-bit length, then room for 255 bytes. */
static uint8_t line_space[500][260];

static void normalize(void) {
  static const char input[] = "ab c\nd%41";
  uint8_t output[64], *lines[500];
  uint32_t starts[500], count = 0, total = 0;
  for (int i = 0; i < 500; ++i) lines[i] = line_space[i] + 4;
  check("Function02 status (the memory library's)",
        Function02(output, (const uint8_t *)input, starts, lines, &count, &total, sizeof input - 1,
                   sizeof output),
        0);
  check("Function02 lines", count, 2);
  check("Function02 characters", total, 5);
  check("Function02 joined output", memcmp(output, "ABCDA", 6) == 0, 1);
}

/* A length-prefixed string: the signed 32-bit length, then the text. */
struct prefixed {
  int32_t length;
  char text[60];
};

int main(void) {
  static const char text[] = "fast low-level routines over raw memory";
  static const uint32_t every_byte_but_5[2] = {0xFFFFFFDF, 0xFFFFFFFF};
  static const struct prefixed raw = {3, "raw"}, whole = {sizeof text - 1, ""};
  struct prefixed string = whole;
  char copy[sizeof text];
  memcpy(string.text, text, sizeof text);
  memcpy(copy, text, sizeof text);

  check("Function01 offset of \"raw\"", Function01(text, "raw", sizeof text - 1, 3), 29);
  check("Function04 equal blocks", Function04(text, copy, sizeof text), 1);
  copy[5] ^= 1;
  check("Function04 blocks that differ", Function04(text, copy, sizeof text), 0);
  check("Function08 equal but for a masked byte", Function08(text, copy, 40, every_byte_but_5), 1);
  Function06(text, copy, sizeof text);
  check("Function06 then Function04", Function04(text, copy, sizeof text), 1);
  check("Function09 position of \"raw\"", Function09(raw.text, string.text), 30);
  uint32_t running = 0;
  Function03(&running, "abc", 3);
  check("Function03 over \"abc\"", running, 0xB73D8601);
  normalize();
  static uint32_t base[256] = {4}, exponent[256] = {13}, modulus[256] = {497}, result[256];
  Function05(4, modulus, exponent, base, result);
  check("Function05 4^13 mod 497", result[0], 445);

  return failures == 0 ? 0 : 1;
}
