/* Declarations of every candidate routine, family by family. */
#ifndef QUORLIN_FRAME_ROUTINES_H
#define QUORLIN_FRAME_ROUTINES_H

#include "bignum/powmod.h"
#include "checksum/crc.h"
#include "memory/compare.h"
#include "memory/move.h"
#include "search/search.h"
#include "text/normalize.h"
#include "transform/transform.h"

#endif
