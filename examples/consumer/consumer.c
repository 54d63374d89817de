/* A program that uses Quorlin as an installed package does: it includes
 * quorlin.h, links the library and calls the exports. The package tests
 * build it against a staged install (CMake, pkg-config and, as a Windows
 * host of Quorlin.dll, mingw) and run it; it exits 0 when every answer is
 * the expected one. */
#include <stdio.h>
#include <string.h>

#include "quorlin.h"

static int failures = 0;

static void check(const char *what, long got, long expected) {
  printf("%-40s %ld%s\n", what, got, got == expected ? "" : "  WRONG");
  if (got != expected) ++failures;
}

int main(void) {
  static const char text[] = "fast low-level routines over raw memory";
  char copy[sizeof text];
  memcpy(copy, text, sizeof text);

  check("Function04 equal blocks", Function04(text, copy, sizeof text), 1);
  copy[5] ^= 1;
  check("Function04 blocks that differ", Function04(text, copy, sizeof text), 0);

  return failures == 0 ? 0 : 1;
}
