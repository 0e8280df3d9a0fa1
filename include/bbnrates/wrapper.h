/*
 * bbnrates — the host's per-step entry points.
 *
 * bdf_rates(variant, scale_flags, f, r, T9, Tnu9, tau_n, scale) clears all
 * RATE_SLOTS entries of f and r, writes the neutron<->proton rates into f[1]
 * and r[1] (rate_pn) and the nuclear rates into f[12]..f[100] (rate_all).
 * Every other entry leaves as 0.0; the decay rates of slots 2-11 come only
 * from rate_weak.  The flag bits rescale by `scale`:
 *
 *   BDF_SCALE_NP       f[1], r[1] = scale * rate at (T9/scale, Tnu9/scale)
 *   BDF_SCALE_NUCLEAR  f[12..100] = rate at T9/scale, divided by scale^2
 *   BDF_SCALE_DECAY    no effect here (slots 2-11 stay 0.0)
 *
 * Other bits are ignored; tau_n is never rescaled and scale is read only
 * under the first two bits.  It allocates nothing and keeps no state.
 */
#ifndef BBNRATES_WRAPPER_H
#define BBNRATES_WRAPPER_H

#include "bbnrates/util.h"

#define BDF_SCALE_NP 0x1
#define BDF_SCALE_NUCLEAR 0x4
#define BDF_SCALE_DECAY 0x20

#ifdef __cplusplus
extern "C" {
#endif

void bdf_rates(int variant, int scale_flags, double *f, double *r, double T9, double Tnu9,
               double tau_n, double scale);

#ifdef __cplusplus
}
#endif

#endif
