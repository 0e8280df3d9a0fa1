// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — the host's per-step entry points: bdf_rates and its sampled
 * form, which fill a step's rate vectors in one call, and the thermal-history
 * table (bbnrates/cosmo.h) through the host's names.  bdf_time is the way to
 * the table's time for a host that includes <time.h>.  The decay rates of
 * slots 2-11 come only from rate_weak.
 */
#ifndef BBNRATES_WRAPPER_H
#define BBNRATES_WRAPPER_H

#include "bbnrates/util.h"

/* The scale_flags bits of bdf_rates and bdf_rates_sampled, each rescaling by
 * `scale`:
 *   BDF_SCALE_NP       f[1], r[1] = scale * rate at (T9/scale, Tnu9/scale)
 *   BDF_SCALE_NUCLEAR  f[12..100] = rate at T9/scale, divided by scale^2
 *   BDF_SCALE_DECAY    no effect here (slots 2-11 stay 0.0)
 * Other bits are ignored. */
#define BDF_SCALE_NP 0x1
#define BDF_SCALE_NUCLEAR 0x4
#define BDF_SCALE_DECAY 0x20

#ifdef __cplusplus
extern "C" {
#endif

/* Clears all RATE_SLOTS entries of f and r, writes the neutron<->proton
 * rates into f[1] and r[1] (rate_pn) and the nuclear rates into
 * f[12]..f[100] (rate_all), rescaled as the scale_flags bits above say.
 * Every other entry leaves as 0.0.  tau_n is never rescaled and scale is
 * read only under the first two bits.  It allocates nothing and keeps no
 * state. */
void bdf_rates(int variant, int scale_flags, double *f, double *r, double T9, double Tnu9,
               double tau_n, double scale);

/* bdf_rates with the sampled slot-1 and nuclear rates of a deviate vector q
 * (q[1], q[12..100]; see rates.h) in place of a variant, rescaling
 * included.  q is read whole before f and r are written, so q may be f or r
 * itself, or overlap them. */
void bdf_rates_sampled(const double *q, int scale_flags, double *f, double *r, double T9,
                       double Tnu9, double tau_n, double scale);

/* The table through the host's names, each exactly the call it forwards to:
 *   bdf_load_cosmo(filename)     load_cosmo_data(filename)
 *   bdf_free_cosmo()             free_cosmo_data()
 *   bdf_time(T)                  time(T), the time at photon temperature T
 *   bdf_temperature(t)           temperature(t)
 *   bdf_neutrino_temperature(t)  neutrino_temperature(t)
 *   bdf_nb_eta(t)                nb_eta_final_ratio(t)
 * The bdf_*_cursor forms, through a caller-held lookup cursor, are declared
 * in bbnrates/cosmo.h. */
void bdf_load_cosmo(const char *filename);
void bdf_free_cosmo(void);
double bdf_time(double x);
double bdf_temperature(double x);
double bdf_neutrino_temperature(double x);
double bdf_nb_eta(double x);

#ifdef __cplusplus
}
#endif

#endif
