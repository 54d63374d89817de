// Calls into the DLL through small assembly shims that see what a compiler
// would hide: the stack pointer, the preserved registers and the x87 state.
#ifndef QUORLIN_TESTS_DLL_CONVENTIONS_H
#define QUORLIN_TESTS_DLL_CONVENTIONS_H

#include <cstdint>

extern "C" {

struct CallRecord {
  uint32_t eax;        // EAX as the routine left it
  int32_t esp_change;  // stack pointer after the call minus before the arguments were pushed
  uint32_t ebx, esi, edi, ebp;
  uint16_t fpu_tag;  // x87 tag word after the call: 0xFFFF when MMX state was emptied
  uint16_t fpu_top;  // x87 stack top after the call (bits 11-13 of the status word)
};

// The values the shims load into EBX, ESI, EDI and EBP before every call.
inline constexpr uint32_t kSavedEbx = 0x11111111, kSavedEsi = 0x22222222, kSavedEdi = 0x33333333,
                          kSavedEbp = 0x44444444;

// Register convention: eax, edx and ecx loaded, nothing pushed.
void CallRegister(const void *routine, uint32_t eax, uint32_t edx, uint32_t ecx,
                  CallRecord *record);

// Stack convention: count arguments pushed, args[0] last (at the lowest address).
void CallStack(const void *routine, const uint32_t *args, uint32_t count, CallRecord *record);

}  // extern "C"

// Asserts the conventions every export keeps: the stack pointer back where it
// was before the arguments were pushed (a stack-convention routine removes its
// own), the preserved registers intact, the x87 and MMX state empty.
#define EXPECT_CONVENTIONS_KEPT(record)                               \
  do {                                                                \
    EXPECT_EQ((record).esp_change, 0) << "stack pointer";             \
    EXPECT_EQ((record).ebx, kSavedEbx) << "EBX";                      \
    EXPECT_EQ((record).esi, kSavedEsi) << "ESI";                      \
    EXPECT_EQ((record).edi, kSavedEdi) << "EDI";                      \
    EXPECT_EQ((record).ebp, kSavedEbp) << "EBP";                      \
    EXPECT_EQ((record).fpu_tag, 0xFFFF) << "x87/MMX state not empty"; \
    EXPECT_EQ((record).fpu_top, 0) << "x87 stack moved";              \
  } while (0)

#endif
