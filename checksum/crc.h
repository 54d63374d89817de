/* The two-lane CRC behind Function03, and its table. */
#ifndef QUORLIN_CHECKSUM_CRC_H
#define QUORLIN_CHECKSUM_CRC_H

#include <stdint.h>

#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* MSB-first CRC-32 remainders of the bytes 0 to 255 for the polynomial
 * 0x04C11DB7. Also the sample data that attach times the transforms on. */
extern const uint32_t CrcTable[256];

/* Runs one CRC lane over the bytes at even offsets and one over those at odd
 * offsets (the odd last byte joins the even lane), both from *running, and
 * stores their XOR back. Count 0 reads and writes nothing. */
void QUORLIN_REGCALL TwoLaneCrc(uint32_t *running, const void *data, uint32_t count);

/* The same by carry-less multiplication (PCLMULQDQ, SSSE3, SSE4.1); native
 * build only. Short counts go to TwoLaneCrc. */
void QUORLIN_REGCALL TwoLaneCrcClmul(uint32_t *running, const void *data, uint32_t count);

/* The same on 256-bit registers (VPCLMULQDQ, AVX2, and what TwoLaneCrcClmul
 * needs); native build only. Short counts go to TwoLaneCrcClmul. */
void QUORLIN_REGCALL TwoLaneCrcVclmul(uint32_t *running, const void *data, uint32_t count);

/* The same on 512-bit registers (VPCLMULQDQ, AVX-512F and BW, and what
 * TwoLaneCrcVclmul needs); native build only. Short counts go to
 * TwoLaneCrcVclmul. */
void QUORLIN_REGCALL TwoLaneCrcAvx512Vclmul(uint32_t *running, const void *data, uint32_t count);

/* The same by PMULL and PMULL2 on NEON registers; AArch64 only. Short
 * counts go to TwoLaneCrc. */
void QUORLIN_REGCALL TwoLaneCrcPmull(uint32_t *running, const void *data, uint32_t count);

/* TwoLaneCrcPmull with EOR3 (SHA3) joining each fold's products; AArch64 only. */
void QUORLIN_REGCALL TwoLaneCrcPmullEor3(uint32_t *running, const void *data, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
