/*
 * The host's memory library, as Quorlin's text normaliser uses it: one block
 * per call, taken with AllocateMemory and given back with FreeMemory.
 *
 * Quorlin imports these two by name (from TANDREL.dll in the 32-bit Windows
 * build, as undefined symbols natively), so a host may supply its own library
 * in place of the stand-in built here. In the DLL both are __stdcall and
 * exported undecorated.
 */
#ifndef TANDREL_H
#define TANDREL_H

#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
#define TANDREL_CALL __attribute__((stdcall))
#define TANDREL_API
#else
#define TANDREL_CALL
#define TANDREL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kTandrelOk = 0,
  kTandrelNoMemory = 1, /* the block could not be had */
  kTandrelBadBlock = 2, /* FreeMemory was given a block the heap does not know */
};

/*
 * Stores the address of a block of at least size bytes in *block and returns
 * kTandrelOk, or returns a non-zero value and stores a null pointer. The first
 * argument is reserved: pass 0.
 */
TANDREL_API uint32_t TANDREL_CALL AllocateMemory(uint32_t reserved, void **block, uint32_t size);

/* Releases a block from AllocateMemory; 0 when it was released. Pass 0 first. */
TANDREL_API uint32_t TANDREL_CALL FreeMemory(uint32_t reserved, void *block);

#ifdef __cplusplus
}
#endif

#endif /* TANDREL_H */
