/*
 * bbnrates — the background thermal-history table.
 */
#ifndef BBNRATES_COSMO_H
#define BBNRATES_COSMO_H

#include "bbnrates/util.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
