/* The processor's features: read once from the platform's answers, and the
 * one model that every candidate's needs are tested against. What a feature
 * is belongs to the processor family (arch/<family>/features.h); the frame
 * only asks whether a set of needs runs. */
#ifndef QUORLIN_FRAME_CPU_FEATURES_H
#define QUORLIN_FRAME_CPU_FEATURES_H

#include <stddef.h>
#include <stdint.h>

#include "frame/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Asks the platform's probe once and decodes its answers. */
CpuFeatures DecodeCpuFeatures(const AttachPlatform *platform);

/* DecodeCpuFeatures on the live platform, less what QUORLIN_DISABLE names
 * natively (frame/disabled_features.h): the features every live selection,
 * the load's included, is made for. */
CpuFeatures ReadCpuFeatures(void);

/* True when a processor with these features executes every set in `needs` (enum Needs). */
int CpuFeaturesRun(const CpuFeatures *features, uint16_t needs);

/* The features as `quorlin info` prints them: a name and the offset of its
 * uint8_t field in CpuFeatures, in the family's order. */
typedef struct FeatureField {
  const char *name;
  size_t offset;
} FeatureField;

extern const FeatureField CpuFeatureFields[];
extern const uint32_t CpuFeatureFieldCount;

/* A feature that exists only through another: the processor has it only
 * when it has the requirement as well (both as offsets of uint8_t fields in
 * CpuFeatures). QUORLIN_DISABLE removes it with its requirement. */
typedef struct FeatureRequirement {
  size_t feature;
  size_t requirement;
} FeatureRequirement;

extern const FeatureRequirement CpuFeatureRequirements[];
extern const uint32_t CpuFeatureRequirementCount;

#ifdef __cplusplus
}
#endif

#endif
