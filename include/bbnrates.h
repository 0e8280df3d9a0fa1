// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — reaction rates and thermal history for big-bang
 * nucleosynthesis.  Umbrella header: includes every public header.
 */
#ifndef BBNRATES_H
#define BBNRATES_H

#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "bbnrates/util.h"
#include "bbnrates/wrapper.h"

#endif
