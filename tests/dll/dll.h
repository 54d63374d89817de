// The built Quorlin.dll, loaded as a host loads it.
#ifndef QUORLIN_TESTS_DLL_DLL_H
#define QUORLIN_TESTS_DLL_DLL_H

#include <windows.h>

namespace quorlin_test {

// The module, loaded once for the whole test program.
HMODULE QuorlinDll();

// An export's address; fails the test when it is missing.
const void *Export(const char *name);

}  // namespace quorlin_test

#endif
