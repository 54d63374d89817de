/* Which processor family this translation unit is compiled for, from the
 * compiler's own macros. CMake picks the matching arch/ folder from the
 * target processor (arch/sources.cmake); each family's sources refuse to
 * compile for another, so the two choices cannot drift apart. */
#ifndef QUORLIN_ARCH_ARCH_H
#define QUORLIN_ARCH_ARCH_H

#if defined(__x86_64__) || defined(__i386__)
#define QUORLIN_ARCH_X86 1
#define QUORLIN_ARCH_AARCH64 0
#define QUORLIN_ARCH_GENERIC 0
#define QUORLIN_ARCH_NAME "x86"
#elif defined(__aarch64__)
#define QUORLIN_ARCH_X86 0
#define QUORLIN_ARCH_AARCH64 1
#define QUORLIN_ARCH_GENERIC 0
#define QUORLIN_ARCH_NAME "aarch64"
#else
#define QUORLIN_ARCH_X86 0
#define QUORLIN_ARCH_AARCH64 0
#define QUORLIN_ARCH_GENERIC 1
#define QUORLIN_ARCH_NAME "generic"
#endif

#if defined(__x86_64__)
#define QUORLIN_ARCH_X86_64 1
#else
#define QUORLIN_ARCH_X86_64 0
#endif

/* QUORLIN_ON_<tag>(...) keeps its arguments in a build the tag names and
 * drops them elsewhere; the variant kinds (frame/variants.inc) carry a tag.
 * ANY: every build. X86: 32- and 64-bit x86. X86_64: 64-bit x86 only (the
 * native x86 build's own kinds, which the DLL has none of). AARCH64. */
#define QUORLIN_ON_ANY(...) __VA_ARGS__
#if QUORLIN_ARCH_X86
#define QUORLIN_ON_X86(...) __VA_ARGS__
#else
#define QUORLIN_ON_X86(...)
#endif
#if QUORLIN_ARCH_X86_64
#define QUORLIN_ON_X86_64(...) __VA_ARGS__
#else
#define QUORLIN_ON_X86_64(...)
#endif
#if QUORLIN_ARCH_AARCH64
#define QUORLIN_ON_AARCH64(...) __VA_ARGS__
#else
#define QUORLIN_ON_AARCH64(...)
#endif

/* QUORLIN_FAMILY_<tag>(...): the same for the whole processor family, so that
 * the DLL knows the x86-64 build's kinds by name (enum Variant is the
 * family's) while it builds no file of them. */
#define QUORLIN_FAMILY_ANY QUORLIN_ON_ANY
#define QUORLIN_FAMILY_X86 QUORLIN_ON_X86
#define QUORLIN_FAMILY_X86_64 QUORLIN_ON_X86
#define QUORLIN_FAMILY_AARCH64 QUORLIN_ON_AARCH64

#if QUORLIN_ARCH_X86
#include "arch/x86/features.h"
#elif QUORLIN_ARCH_AARCH64
#include "arch/aarch64/features.h"
#else
#include "arch/generic/features.h"
#endif

#endif
