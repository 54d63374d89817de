/* The slot of each dispatched export, as plain numbers: frame/slots.h names
 * them for C and C++, and the DLL's jump stubs (arch/x86/exports_win32.S)
 * reach their slot through them, so both read one definition. */
#ifndef QUORLIN_FRAME_SLOT_NUMBERS_H
#define QUORLIN_FRAME_SLOT_NUMBERS_H

#define QUORLIN_SLOT_CRC 0       /* Function03 */
#define QUORLIN_SLOT_SEARCH 1    /* Function01 */
#define QUORLIN_SLOT_COMPARE 2   /* Function04 */
#define QUORLIN_SLOT_NORMALIZE 3 /* Function02 */
#define QUORLIN_SLOT_MOVE 4      /* Function06 */
#define QUORLIN_SLOT_POWMOD 5    /* Function05 */
#define QUORLIN_SLOT_TRANSFORM 6 /* first of the 36 transform slots */
#define QUORLIN_SLOT_COUNT 42

#endif
