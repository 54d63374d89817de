/* QUORLIN_DISABLE: features a user has the native library treat as absent,
 * so that no candidate needing one of them is chosen. It reproduces on this
 * processor the selection of one that lacks them, or rules a candidate out.
 * The DLL has no configuration and never reads it. */
#ifndef QUORLIN_FRAME_DISABLED_FEATURES_H
#define QUORLIN_FRAME_DISABLED_FEATURES_H

#include <stdint.h>

#include "frame/cpu_features.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The features by the names `quorlin info` prints, in its order. */
enum { kFeatureNameCount = 16 };
extern const char *const FeatureNames[kFeatureNameCount];

/* The index in FeatureNames of the `length` characters at `word`, or -1. */
int FindFeatureName(const char *word, uint32_t length);

/* Whether *features has feature `index` of FeatureNames. */
int HasNamedFeature(const CpuFeatures *features, int index);

/* Clears from *features every feature the comma-separated `list` names, with
 * those that exist only through it: ymm-state takes AVX2, VPCLMULQDQ and the
 * ZMM state with it, zmm-state takes AVX-512 and IFMA, and avx512 (F and BW)
 * takes IFMA, which needs F. Words it does not know are skipped, as are
 * spaces around a word. */
void DisableNamedFeatures(CpuFeatures *features, const char *list);

/* The environment's QUORLIN_DISABLE natively, a null pointer when it is
 * unset; always a null pointer in the DLL. */
const char *DisabledFeatureList(void);

#ifdef __cplusplus
}
#endif

#endif
