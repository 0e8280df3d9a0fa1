// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — reaction rates as functions of temperature.
 *
 * Temperatures T9 (photons) and Tnu9 (neutrinos) are in units of 1e9 K, the
 * neutron lifetime tau_n in seconds; rates come out in inverse seconds (the
 * nuclear slots in the network's own units).  `variant` selects the central
 * (0), high (1) or low (2) rates; any other value gives the central rates.
 * Rate vectors are caller-owned arrays of RATE_SLOTS doubles; each function
 * writes only the slots named at its declaration and leaves every other
 * entry alone.  All of them are pure, allocate nothing and may run
 * concurrently on distinct vectors.
 *
 * The nuclear evaluator and the sum of rate_pn_enu are compiled once per
 * instruction set, baseline x86-64 and AVX2 with FMA; rate_all, rate_all_many,
 * rate_all_sampled and rate_pn_enu run the best copy the processor has, from
 * one table chosen at the first call.  Every copy gives the same bits.  The
 * build option -DBBNRATES_ISA=baseline makes the library run the baseline
 * copy on every processor.
 *
 * Sampled rates, for Monte Carlo uncertainty studies: a deviate q per slot
 * moves the rate log-normally between and beyond its variants,
 *   R·F_hi^q (q > 0),  R·F_lo^(-q) (q < 0),  R (q = 0),  NaN for a NaN q,
 * with R the central rate (clamped to >= 0) and F_hi, F_lo the factors the
 * high and low variants apply (after the deviation replacement rules of
 * rate_all), so q = +1, -1 and 0 give the high, low and central rates bit
 * for bit.  A zero rate stays zero; a NaN deviation (see rate_all) gives NaN
 * for every q but 0.  Draw q ~ N(0, 1) per slot for a log-normal sample.
 */
#ifndef BBNRATES_RATES_H
#define BBNRATES_RATES_H

#include "bbnrates/util.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The hottest T9 of the slot-1 fit's range.  Up to T9 = 150 the fitted
 * p->n over n->p ratio stays within 1 % of exp(-Q/kT) (Q = 1.293 MeV, the
 * n-p mass difference); above it the fit falls away (at T9 = 180 the ratio
 * is 0.66 for 0.92), and from T9 = 195.75 r[1] is negative.  The rate
 * functions still give the fit's values there; the freeze-out starts no
 * hotter than this (bbnrates/host.h), and the tool marks such values. */
#define RATE_PN_MAX_T9 150.0

/* The central neutron->proton rate into f[1] and proton->neutron rate into
 * r[1], from the fitted form in z = m_e / (k T):
 *   f[1] = exp(-0.33979/z)/tau_n * (1 + sum_{k=1..13} a_k z^-k)
 *   r[1] = exp(-2.8602 z)/tau_n * (-0.62173 + sum_{k=1..10} b_k z^-k)
 * for z < 5.10998997931 (T9 above about 1.16), else r[1] = 0: past that
 * cut-off the p->n rate is under 1e-6 of the n->p rate, too slow to change
 * the neutron fraction.  n_points, Tnu9 and energy_offset have no effect. */
void rate_pn_noerr(double *f, double *r, int n_points, double T9, double Tnu9, double tau_n,
                   double energy_offset);

/* rate_pn_noerr's rates into f[1] and r[1], times 1.0006 (high) or 0.9994
 * (low); Tnu9 has no effect on the fits. */
void rate_pn(int variant, double *f, double *r, double T9, double Tnu9, double tau_n);

/* One of the four n<->p weak processes (ptype 1-4) integrated by the
 * trapezoidal rule over the charged lepton's total energy on n_points points
 * (energies and energy_offset in electron masses); the bare dimensionless
 * integral.  A ptype other than 1-4 with n_points >= 1 ends the process with
 * exit code 90 and "<ERROR> Unknown n <--> p beta reaction type.";
 * n_points = 0 returns NaN, a negative n_points a zero.
 *
 * The trapezoid is not the converged integral (rate_pn_born has that): its
 * step is (M - 1)/n_points with M about n_points * max(T, T_nu) (in electron
 * masses), so the step is about max(T, T_nu) whatever n_points is, and more
 * points only carry the grid further out instead of refining it.  At
 * T9 = Tnu9 = 1 and 100 points it is 3.4 % below the converged integral for
 * process 1 and 12 % below for process 2 (whose integrand rises like
 * sqrt(E - 1) from the lower end the rule leaves out). */
double rate_pn_enu(int ptype, int n_points, double T9, double Tnu9, double energy_offset);

/* The number of doubles rate_pn_born writes. */
#define RATE_PN_BORN_VALUES 7

/* The n<->p Born rates converged, for a host whose thermal history has
 * neutrinos at another temperature than the standard history's, into
 * born[0..RATE_PN_BORN_VALUES - 1] (caller-owned):
 *   born[0..3]  the integrals of processes 1-4 of rate_pn_enu with
 *               energy_offset 0 over the whole range of the lepton energy,
 *               1 <= E < inf, converged to 1e-9 relative or better for
 *               0.05 <= T9 <= 100 and 0.5 <= Tnu9 / T9 <= 2; the n->p Born
 *               rate is proportional to born[0] + born[1], the p->n one to
 *               born[2] + born[3] (bare integrals, as rate_pn_enu's)
 *   born[4]     Tnu9 of the standard history at T9: neutrinos decoupled
 *               before the e+e- pairs annihilate, T_nu^3 = T^3 s / (11 pi^2/45)
 *               with s the photon-pair entropy over T^3 (exact Fermi-Dirac
 *               pairs), 1 early, (4/11)^(1/3) late
 *   born[5]     the factor on the fitted n->p rate (f[1] of rate_pn) for
 *               neutrinos at Tnu9: born[0] + born[1] at Tnu9 over the same
 *               at born[4]
 *   born[6]     the same factor on the fitted p->n rate (r[1]), of
 *               born[2] + born[3]
 * The fits hold along the standard history; the factors carry a hotter or
 * colder neutrino spectrum into them and keep the fits' radiative and
 * finite-mass corrections.  born[5] and born[6] are exactly 1 where Tnu9 is
 * born[4] within 1e-10 relative (a table of the standard history gives
 * exactly the fitted rates).  The freeze-out run (bbnrates/host.h) applies
 * them at the table's rows.  For a T9 or Tnu9 that is not a positive number
 * up to 1e6 every value is NaN.  Pure; it takes about 0.1 ms. */
void rate_pn_born(double T9, double Tnu9, double *born);

/* rate_pn_enu into *result, returning 0, or 90 with the diagnostic line in
 * message (cut to message_size bytes, terminated) instead of ending the
 * process.  message may be null (no text is written); result must not be: a
 * null one returns 91 (HOST_NULL_POINTER), "<ERROR> Cannot integrate: the
 * result pointer is null.", before anything is computed. */
int rate_pn_enu_checked(int ptype, int n_points, double T9, double Tnu9, double energy_offset,
                        double *result, char *message, int message_size);

/* The ten constant decay rates into vec[2]..vec[11]; high is central x 1.005
 * (slot 2) or x 10, low central x 0.995 or x 0.09999999999999998. */
void rate_weak(int variant, double *vec);

/* The 89 nuclear rates into f[12]..f[100].  The central rate R of a slot is
 * its fit at T9 clamped to at least +0 (a negative, -0 or NaN fit gives +0),
 * so it is +0 or more; it is +inf where the fit overflows: slot 19 below T9
 * about 3e-4, slot 79 above about 5.7e3, slot 77 above 3.5e4 and more slots
 * at still higher T9; between T9 = 3.1e-4 and 5e3 every rate is finite.
 * The high and low variants are R·|1 + hi_dev| and R·|1 + lo_dev| with the
 * slot's deviations at T9, after two replacements: a hi_dev below 0 or above
 * 9 (±inf too) becomes 9, a lo_dev above 0 or below -0.9 becomes -0.9.  A
 * NaN deviation fails both tests and is used as it is, so that slot of that
 * variant is NaN, not clamped: rate_all(1, f, 1e104) gives f[60] = NaN
 * (slot 60 of both variants from T9 about 3e103 on; slot 17 near
 * T9 = 2.5e-201..4.8e-201), far outside the temperatures the fits describe.
 * Otherwise the factor lies in 1..10 (high) or 0.09999999999999998..1 (low).
 * A rate R = 0 has high and low variants 0 whatever its deviation.  The fits
 * hold for 0 < T9 < inf: at T9 <= 0, an infinite T9 or NaN every nuclear
 * rate is +0 in every variant (also in the batched and sampled forms). */
void rate_all(int variant, double *f, double T9);

/* rate_all at n temperatures T9[0..n-1] into n consecutive rate vectors
 * f[i*RATE_SLOTS .. i*RATE_SLOTS + 100], each filled exactly as rate_all
 * fills it, to the bit (slots 0-11 untouched).  On processors with AVX2 and
 * FMA four temperatures are computed at once (and rate_all, rate_all_sampled
 * and rate_all_many all run code compiled for them; elsewhere the same code
 * for baseline x86-64, with the same results).  n <= 0 does nothing; T9 and f
 * must not overlap. */
void rate_all_many(int variant, int n, const double *T9, double *f);

/* Slot 1 sampled with one deviate q1 (F = 1.0006, 0.9994) into f[1] and
 * r[1]; a zero rate stays zero for every q1 but NaN, also where F^q1
 * overflows (q1 above about 1.2e6, or +inf). */
void rate_pn_sampled(double q1, double *f, double *r, double T9, double Tnu9, double tau_n);

/* Slots 2-11 of vec sampled, q read at q[2..11].  q is read whole before
 * vec is written, so q may be vec itself, or overlap it. */
void rate_weak_sampled(const double *q, double *vec);

/* Slots 12-100 of f sampled, q read at q[12..100] (q is a rate vector of
 * RATE_SLOTS doubles indexed by slot).  q is read whole before f is
 * written, so q may be f itself, or overlap it. */
void rate_all_sampled(const double *q, double *f, double T9);

#ifdef __cplusplus
}
#endif

#endif
