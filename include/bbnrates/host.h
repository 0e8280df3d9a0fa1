// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — what a host does around the rates, in one call each: the
 * deviates of a Monte Carlo draw, the neutron freeze-out through the loaded
 * thermal history, a parallel Monte Carlo freeze-out, and array forms of the
 * per-point calls.
 *
 * Every function here is non-fatal: it returns a status, 0 on success, and
 * never ends the process.  On failure the diagnostic line (the current ERROR
 * text first, ending in a newline) goes into `message`, cut to message_size
 * bytes and always terminated; on success message is "".  Nothing is written
 * to message when it is null or message_size <= 0.  The statuses:
 *
 *   0                  success
 *   HOST_BAD_COUNT     a negative n or count (n_milestones above
 *                      INT_MAX - 2 too), arrays of rows whose byte size a
 *                      ptrdiff_t cannot hold, or draws
 *                      first .. first + count - 1 that pass 2^64 - 1
 *   HOST_NULL_POINTER  a pointer argument that must not be null is null
 *                      (the arrays of n or count entries are never read
 *                      when n or count is 0 and may then be null)
 *   HOST_BAD_ARGUMENT  a value outside its documented range (named at its declaration)
 *   82, 83, 84, 85     the table's failures (bbnrates/cosmo.h): a column
 *                      outside 0..5, no table loaded, a point before the
 *                      first row or NaN (or fewer than two rows), a point at
 *                      or past the last row
 *   90                 a process type other than 1-4 (rate_pn_enu)
 *
 * The checks run in that order: counts, pointers, values, then the table
 * and the rates; the status is the first failure found.  A failing call
 * writes no output but what it states.
 *
 * Units: T9 and Tnu9 in 1e9 K, tau_n and times in s, rates in 1/s, the
 * table's columns in the library's units (bbnrates/cosmo.h).  Seeds and draw
 * indices are unsigned 64-bit integers (uint64_t; c_uint64 in ctypes).
 *
 * The functions keep no state but the loaded table, which they only read;
 * they write only caller-owned memory.  Those that read the table must not
 * overlap with a load or a free.  All of them may run concurrently with each
 * other and with the library's other functions (on distinct outputs).  None
 * allocates memory, except freezeout_monte_carlo with more than one thread,
 * which starts its threads (std::thread) and waits for all of them before it
 * returns, and freezeout_monte_carlo on a table whose T_nu is not the
 * standard history's, which holds the rows' neutrino factors (two doubles a
 * row) for all its draws.
 */
#ifndef BBNRATES_HOST_H
#define BBNRATES_HOST_H

#include <stdint.h>

#include "bbnrates/util.h"

/* Statuses of the host functions beside the table's and the rates' codes. */
#define HOST_NULL_POINTER 91
#define HOST_BAD_COUNT 92
#define HOST_BAD_ARGUMENT 93

/* The most threads freezeout_monte_carlo takes (and the tool's --jobs). */
#define HOST_MAX_THREADS 1024

/* k * 1e9 K in MeV: the table holds temperatures in MeV, T9 = T / HOST_MEV_PER_T9. */
#define HOST_MEV_PER_T9 0.08617333262

/* The freeze-out run (below): the doubles of a result row and the rows of
 * the standard run; */
#define FREEZEOUT_COLUMNS 4 /* T9, time, X_n, X_n in equilibrium */
#define FREEZEOUT_ROWS 6    /* rows of the standard run, at most */
/* T9 of the deuterium bottleneck, where the run ends; */
#define FREEZEOUT_BOTTLENECK_T9 0.87
/* steps per factor e in time: the standard run's, and the most
 * freezeout_run_custom takes; */
#define FREEZEOUT_STEPS_PER_EFOLD 200.0
#define FREEZEOUT_MAX_STEPS_PER_EFOLD 1e6
/* the lifetime the tool and package default to (the PDG 2024 average,
 * 878.4 +- 0.5 s) and the Monte Carlo's default spread of it, s; */
#define FREEZEOUT_TAU_N 878.4
#define FREEZEOUT_TAU_N_SIGMA 0.5
/* the largest lifetime spread tau_n_sigma, relative to tau_n. */
#define FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA 0.1

#ifdef __cplusplus
extern "C" {
#endif

/* The unit-Gaussian deviates of draw `index` of `seed` into q[0..100]
 * (RATE_SLOTS doubles, caller-owned): q[s] for rate slot s = 1..100 and
 * q[0], where no rate lives, for the neutron lifetime.  A draw depends on
 * (seed, index) alone.  Generator: SplitMix64,
 *   next: x <- x + 0x9e3779b97f4a7c15 (mod 2^64), output mix(x),
 *   mix(z): z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9,
 *           z = (z ^ (z >> 27)) * 0x94d049bb133111eb,  z ^ (z >> 31),
 * started from the state mix(mix(seed) + index); uniform k is
 * u_k = (z_k >> 11) * 2^-53 in [0, 1), and deviate k is
 *   q[k] = sqrt(-2 log(1 - u_2k)) * cos(6.283185307179586 * u_2k+1)
 * (Box-Muller, one deviate per pair), so |q| < 8.58 always.
 * Status HOST_NULL_POINTER for a null q. */
int draw_deviates(uint64_t seed, uint64_t index, double *q, char *message, int message_size);

/* ---- the freeze-out run ---------------------------------------------------
 *
 * The neutron fraction X_n through the loaded thermal history,
 *   dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),
 * with lambda_np = factor_np * f[1] * F_np (free decay included: the fit
 * tends to 1/tau_n at low T) and lambda_pn = factor_pn * r[1] * F_pn, f and
 * r of rate_pn(0, f, r, T9, T9, tau_n) at the table's T9(t).  The fits hold
 * along the standard history; F_np and F_pn carry the table's neutrino
 * temperature into them: born[5] and born[6] of rate_pn_born
 * (bbnrates/rates.h) at each row's T and T_nu, linear in ln T between the
 * two rows around T(t).  On the standard history they are exactly 1, and
 * the rates are the fitted ones to the bit.  X_n starts in
 * equilibrium, X_eq = lambda_pn / (lambda_np + lambda_pn) (0 when both are
 * 0), at the table's earliest row: its first, or its last when the times
 * fall down the rows (a table from cold to hot), so the run goes forward in
 * time whatever the order of the rows.  Rows hotter than the slot-1 fit's
 * range, T9 > RATE_PN_MAX_T9 = 150 (bbnrates/rates.h), are passed over: the
 * run starts at the earliest row no hotter than that, and a table hotter
 * throughout is refused (HOST_BAD_ARGUMENT).  Each step is exact for rates frozen
 * at the step's geometric midpoint in time (sqrt(t0) sqrt(t1) where t0 t1
 * leaves the normal doubles),
 *   X_n(t + h) = X_eq + (X_n(t) - X_eq) exp(-(lambda_np + lambda_pn) h),
 * on log-spaced steps, ceil(steps_per_efold * ln(t_to / t_from)) of them
 * (at least 1; one as well where that is no number or beyond an int, as a
 * table time of 0 or below gives) between consecutive stops.  The stops are
 * the milestones colder than the first row and hotter than the bottleneck,
 * in the order given, then the deuterium bottleneck at
 * T9 = FREEZEOUT_BOTTLENECK_T9 (T = 75 keV), where Y_p = 2 X_n.
 *
 * The result rows go into `rows`, FREEZEOUT_COLUMNS doubles per row,
 *   rows[k * FREEZEOUT_COLUMNS + 0]  T9 of the row
 *   rows[k * FREEZEOUT_COLUMNS + 1]  time, s
 *   rows[k * FREEZEOUT_COLUMNS + 2]  X_n
 *   rows[k * FREEZEOUT_COLUMNS + 3]  X_n in equilibrium at that T9
 * row 0 the table's earliest row (where X_n is its equilibrium value), then
 * one row per stop, the bottleneck last; *n_rows gets the number of rows.
 * rows and n_rows may both be null (Y_p only), or both non-null; Y_p may be
 * null.  On failure *n_rows and *Y_p are left as they were; rows may then
 * hold the rows made before the point that failed.
 *
 * A run succeeds only with a finite Y_p of 0 or more.  HOST_BAD_ARGUMENT,
 * before the table is read, for a lifetime (a drawn one included) that is
 * not positive and finite, or a factor (a drawn one included) that is not
 * finite and 0 or more; and at the stop where it is seen, for an X_n that
 * is no longer a finite number of 0 or more (rates beyond a double, as from
 * tau_n = 1e-307 s, or a table whose times do not run one way).  A table
 * whose first two rows share their time (a repeated first row) is refused
 * with HOST_BAD_ARGUMENT before the run: the lookups take the direction of
 * the times from those two rows and would find no row. */

/* The standard run: milestones T9 = 10, 3, 1.3, 1 and
 * FREEZEOUT_STEPS_PER_EFOLD steps per factor e in time.  rows has room for
 * FREEZEOUT_ROWS rows (FREEZEOUT_ROWS * FREEZEOUT_COLUMNS doubles). */
int freezeout_run(double tau_n, double factor_np, double factor_pn, double *rows, int *n_rows,
                  double *Y_p, char *message, int message_size);

/* The same with the caller's milestones (n_milestones values, possibly
 * none) and steps_per_efold (HOST_BAD_ARGUMENT unless
 * 0 < steps_per_efold <= FREEZEOUT_MAX_STEPS_PER_EFOLD).  The milestones go
 * hottest first, as the run meets them: HOST_BAD_ARGUMENT for a milestone
 * that is NaN or hotter than the one before it ({10, 3, 1.3, 1} runs,
 * {1, 1.3, 3, 10} is refused; equal neighbours give the same row twice).
 * rows has room for n_milestones + 2 rows. */
int freezeout_run_custom(double tau_n, double factor_np, double factor_pn,
                         const double *milestones_T9, int n_milestones, double steps_per_efold,
                         double *rows, int *n_rows, double *Y_p, char *message, int message_size);

/* The standard run at a deviate vector q (RATE_SLOTS doubles, as
 * draw_deviates fills it): both slot-1 rates times the factor that
 * rate_pn_sampled applies at q[1] (1.0006^q[1] for q[1] > 0,
 * 0.9994^-q[1] for q[1] < 0), and the lifetime tau_n + tau_n_sigma * q[0].
 * HOST_BAD_ARGUMENT unless tau_n > 0 and
 * 0 <= tau_n_sigma <= FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA * tau_n (every
 * lifetime of draw_deviates' q, |q[0]| < 8.58, is then positive), and for
 * a caller's q whose lifetime or factor is refused as above (q[0] = -10
 * at the widest spread, a NaN). */
int freezeout_run_sampled(const double *q, double tau_n, double tau_n_sigma, double *rows,
                          int *n_rows, double *Y_p, char *message, int message_size);

/* Y_p[i] (i = 0 .. count - 1) is the Y_p of freezeout_run_sampled at the
 * deviates of draw first + i of seed.  `threads` workers share the draws
 * (0: one per processor, std::thread::hardware_concurrency; never more
 * than count or HOST_MAX_THREADS, 1024); every Y_p[i] is the same bits for
 * every thread count and every split of the draws into calls.  A thread
 * that cannot be started leaves its share to the others.  With more than
 * one thread it starts its threads (std::thread) and waits for all of them
 * before it returns.  On failure the status and message are those of the
 * lowest failing draw, and Y_p may hold some results.  HOST_BAD_COUNT for
 * count < 0 or draws past 2^64 - 1, HOST_BAD_ARGUMENT for threads outside
 * 0 to HOST_MAX_THREADS or tau_n, tau_n_sigma as at
 * freezeout_run_sampled. */
int freezeout_monte_carlo(uint64_t seed, uint64_t first, int count, double tau_n,
                          double tau_n_sigma, int threads, double *Y_p, char *message,
                          int message_size);

/* Of values[0..n-1], n >= 1, summed in index order:
 *   mean = (sum_i y_i) / n,
 *   standard_deviation = sqrt(sum_i (y_i - mean)^2 / (n - 1))  (0 for n = 1),
 *   standard_error = standard_deviation / sqrt(n)  (of the mean).
 * Any of the three outputs may be null.  HOST_BAD_COUNT for n < 1. */
int sample_statistics(int n, const double *values, double *mean, double *standard_deviation,
                      double *standard_error, char *message, int message_size);

/* ---- array forms ----------------------------------------------------------
 *
 * One call for n points, each result exactly the scalar call's, to the bit.
 * Inputs and outputs are caller-owned arrays that must not overlap.
 */

/* f1[i], r1[i] = f[1], r[1] of rate_pn(variant, f, r, T9[i], Tnu9[i],
 * tau_n).  Tnu9 may be null: the fit does not depend on it. */
int rate_pn_many(int variant, int n, const double *T9, const double *Tnu9, double tau_n, double *f1,
                 double *r1, char *message, int message_size);

/* rate_pn_many with rate_pn_sampled(q1, ...). */
int rate_pn_sampled_many(double q1, int n, const double *T9, const double *Tnu9, double tau_n,
                         double *f1, double *r1, char *message, int message_size);

/* Rate vectors f[i * RATE_SLOTS .. i * RATE_SLOTS + 100] and the same of r
 * (n * RATE_SLOTS doubles each) as bdf_rates(variant, scale_flags, ...,
 * T9[i], Tnu9[i], tau_n, scale) fills them. */
int bdf_rates_many(int variant, int scale_flags, int n, const double *T9, const double *Tnu9,
                   double tau_n, double scale, double *f, double *r, char *message,
                   int message_size);

/* bdf_rates_many with bdf_rates_sampled(q, ...); q is one deviate vector
 * for all points. */
int bdf_rates_sampled_many(const double *q, int scale_flags, int n, const double *T9,
                           const double *Tnu9, double tau_n, double scale, double *f, double *r,
                           char *message, int message_size);

/* result[i] = rate_pn_enu(ptype, n_points, T9[i], Tnu9[i], energy_offset);
 * status 90, before any point, for a ptype other than 1-4 when
 * n_points >= 1 (rate_pn_enu_checked). */
int rate_pn_enu_many(int ptype, int n_points, int n, const double *T9, const double *Tnu9,
                     double energy_offset, double *result, char *message, int message_size);

/* y[i] = interp_cosmo_data(xcol, ycol, x[i]); the time at temperatures is
 * (COL_TEMPERATURE, COL_TIME), the temperature at times
 * (COL_TIME, COL_TEMPERATURE).  On the first point i that fails, its status
 * and message are returned; y[0..i-1] then hold the points before it.
 * n = 0 succeeds without reading the table. */
int interp_cosmo_data_many(int xcol, int ycol, int n, const double *x, double *y, char *message,
                           int message_size);

#ifdef __cplusplus
}
#endif

#endif
