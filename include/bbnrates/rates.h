/*
 * bbnrates — reaction rates as functions of temperature.
 *
 * Temperatures T9 (photons) and Tnu9 (neutrinos) are in units of 1e9 K, the
 * neutron lifetime tau_n in seconds; rates come out in inverse seconds (the
 * nuclear slots in the network's own units).  `variant` selects the central
 * (0), high (1) or low (2) rates; any other value gives the central rates.
 * Rate vectors are caller-owned arrays of RATE_SLOTS doubles; each function
 * writes only the slots named below and leaves every other entry alone.
 * All of them are pure, allocate nothing and may run concurrently on
 * distinct vectors.
 *
 * rate_pn_noerr  central neutron->proton rate into f[1] and proton->neutron
 *                rate into r[1], from the fitted form in z = m_e / (k T):
 *                  f[1] = exp(-0.33979/z)/tau_n * (1 + sum_{k=1..13} a_k z^-k)
 *                  r[1] = exp(-2.8602 z)/tau_n * (-0.62173 + sum_{k=1..10} b_k z^-k)
 *                for z < 5.10998997931 (T9 above about 1.16), else r[1] = 0:
 *                past that cut-off the p->n rate is under 1e-6 of the n->p
 *                rate, too slow to change the neutron fraction.
 *                n_points, Tnu9 and energy_offset have no effect.
 * rate_pn        the same through rate_pn_noerr, times 1.0006 (high) or
 *                0.9994 (low).
 * rate_pn_enu    one of the four n<->p weak processes (ptype 1-4) integrated
 *                by the trapezoidal rule over the charged lepton's total
 *                energy on n_points points (energies in electron masses);
 *                the bare dimensionless integral.  A ptype other than 1-4
 *                with n_points >= 1 ends the process with exit code 90 and
 *                "<ERROR> Unknown n <--> p beta reaction type."; n_points = 0
 *                returns NaN, a negative n_points a zero.
 * rate_pn_enu_checked  the same into *result, returning 0, or 90 with the
 *                diagnostic line in message (cut to message_size bytes,
 *                terminated) instead of ending the process.  message may be
 *                null (no text is written); result must not be: a null one
 *                returns 91, "<ERROR> Cannot integrate: the result pointer
 *                is null.", before anything is computed.
 * rate_weak      the ten constant decay rates into vec[2]..vec[11]; high is
 *                central x 1.005 (slot 2) or x 10, low central x 0.995 or
 *                x 0.09999999999999998.
 * rate_all       the 89 nuclear rates into f[12]..f[100].  The central
 *                rate R of a slot is its fit at T9 clamped to at least +0 (a
 *                negative, -0 or NaN fit gives +0), so it is +0 or more; it
 *                is +inf where the fit overflows: slot 19 below T9 about
 *                3e-4, slot 79 above about 5.7e3, slot 77 above 3.5e4 and
 *                more slots at still higher T9; between T9 = 3.1e-4 and 5e3
 *                every rate is finite.  The high and low variants are
 *                R·|1 + hi_dev| and R·|1 + lo_dev| with the slot's
 *                deviations at T9, after two replacements: a
 *                hi_dev below 0 or above 9 (±inf too) becomes 9, a lo_dev
 *                above 0 or below -0.9 becomes -0.9.  A NaN deviation fails
 *                both tests and is used as it is, so that slot of that
 *                variant is NaN, not clamped: rate_all(1, f, 1e104) gives
 *                f[60] = NaN (slot 60 of both variants from T9 about 3e103
 *                on; slot 17 near T9 = 2.5e-201..4.8e-201), far outside the
 *                temperatures the fits describe.  Otherwise the factor lies
 *                in 1..10 (high) or 0.09999999999999998..1 (low).  A rate
 *                R = 0 has high and low variants 0 whatever its deviation.
 *                The fits hold for 0 < T9 < inf: at T9 <= 0, an infinite T9
 *                or NaN every nuclear rate is +0 in every variant (also in
 *                the batched and sampled forms).
 * rate_all_many  rate_all at n temperatures T9[0..n-1] into n consecutive
 *                rate vectors f[i*RATE_SLOTS .. i*RATE_SLOTS + 100], each
 *                filled exactly as rate_all fills it, to the bit (slots 0-11
 *                untouched).  On processors with AVX2 four temperatures are
 *                computed at once (and rate_all, rate_all_sampled and
 *                rate_all_many all run code compiled for AVX2; elsewhere
 *                the same code for baseline x86-64, with the same results).
 *                n <= 0 does nothing; T9 and f must not overlap.
 *
 * Sampled rates, for Monte Carlo uncertainty studies: a deviate q per slot
 * moves the rate log-normally between and beyond its variants,
 *   R·F_hi^q (q > 0),  R·F_lo^(-q) (q < 0),  R (q = 0),  NaN for a NaN q,
 * with R the central rate (clamped to >= 0) and F_hi, F_lo the factors the
 * high and low variants apply (after the deviation replacement rules), so
 * q = +1, -1 and 0 give the high, low and central rates bit for bit.  A zero
 * rate stays zero; a NaN deviation (see rate_all) gives NaN for every q but
 * 0.  Draw q ~ N(0, 1) per slot for a log-normal sample.
 * rate_pn_sampled    slot 1 with one deviate q1 (F = 1.0006, 0.9994); a
 *                    zero rate stays zero for every q1 but NaN, also where
 *                    F^q1 overflows (q1 above about 1.2e6, or +inf)
 * rate_weak_sampled  slots 2-11 of vec, q read at q[2..11]
 * rate_all_sampled   slots 12-100 of f, q read at q[12..100] (q is a rate
 *                    vector of RATE_SLOTS doubles indexed by slot)
 */
#ifndef BBNRATES_RATES_H
#define BBNRATES_RATES_H

#include "bbnrates/util.h"

#ifdef __cplusplus
extern "C" {
#endif

void rate_pn_noerr(double *f, double *r, int n_points, double T9, double Tnu9, double tau_n,
                   double energy_offset);
void rate_pn(int variant, double *f, double *r, double T9, double Tnu9, double tau_n);
double rate_pn_enu(int ptype, int n_points, double T9, double Tnu9, double energy_offset);
int rate_pn_enu_checked(int ptype, int n_points, double T9, double Tnu9, double energy_offset,
                        double *result, char *message, int message_size);
void rate_weak(int variant, double *vec);
void rate_all(int variant, double *f, double T9);
void rate_all_many(int variant, int n, const double *T9, double *f);

void rate_pn_sampled(double q1, double *f, double *r, double T9, double Tnu9, double tau_n);
void rate_weak_sampled(const double *q, double *vec);
void rate_all_sampled(const double *q, double *f, double T9);

#ifdef __cplusplus
}
#endif

#endif
