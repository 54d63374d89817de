/* QUORLIN_DISABLE: features a user has the native library treat as absent,
 * so that no candidate needing one of them is chosen. It reproduces on this
 * processor the selection of one that lacks them, or rules a candidate out.
 * The names are the processor family's (CpuFeatureFields, as `quorlin info`
 * prints them); what a removed feature takes with it is the family's rule
 * (CpuFeatureRequirements). The DLL has no configuration and never reads it. */
#ifndef QUORLIN_FRAME_DISABLED_FEATURES_H
#define QUORLIN_FRAME_DISABLED_FEATURES_H

#include <stdint.h>

#include "frame/cpu_features.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The index in CpuFeatureFields of the `length` characters at `word`, or -1. */
int FindFeatureName(const char *word, uint32_t length);

/* Whether *features has feature `index` of CpuFeatureFields. */
int HasNamedFeature(const CpuFeatures *features, int index);

/* Clears from *features every feature the comma-separated `list` names, and
 * every feature that exists only through a cleared one (the family's
 * CpuFeatureRequirements, followed as far as they go). Words it does not
 * know are skipped, as are spaces around a word. */
void DisableNamedFeatures(CpuFeatures *features, const char *list);

/* The environment's QUORLIN_DISABLE natively, a null pointer when it is
 * unset; always a null pointer in the DLL. */
const char *DisabledFeatureList(void);

#ifdef __cplusplus
}
#endif

#endif
