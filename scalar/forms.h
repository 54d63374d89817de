// Which form the scalar routines' machine-dependent pieces take. Each piece
// (a string move, a bit scan, an x87 load, a carry chain) has an x86 form for
// i386 and x86-64, chosen by the compiler's own target macros, and a plain
// C++ form that any little-endian target compiles. QUORLIN_PLAIN_SCALAR (a
// native build option) makes x86-64 take the plain forms too, so that they
// are tested on an x86 machine and every memory access is the compiler's own.
//
// Only one of these is 1: QUORLIN_X86_64_FORMS, QUORLIN_I386_FORMS, or
// neither (the plain forms). QUORLIN_X86_FORMS is 1 with either of the first two.
#ifndef QUORLIN_SCALAR_FORMS_H
#define QUORLIN_SCALAR_FORMS_H

#if defined(QUORLIN_PLAIN_SCALAR) && QUORLIN_PLAIN_SCALAR
#define QUORLIN_X86_64_FORMS 0
#define QUORLIN_I386_FORMS 0
#elif defined(__x86_64__)
#define QUORLIN_X86_64_FORMS 1
#define QUORLIN_I386_FORMS 0
#elif defined(__i386__)
#define QUORLIN_X86_64_FORMS 0
#define QUORLIN_I386_FORMS 1
#else
#define QUORLIN_X86_64_FORMS 0
#define QUORLIN_I386_FORMS 0
#endif

#define QUORLIN_X86_FORMS (QUORLIN_X86_64_FORMS || QUORLIN_I386_FORMS)

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Quorlin's routines are written for little-endian processors"
#endif

#endif
