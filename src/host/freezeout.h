// SPDX-License-Identifier: BSD-3-Clause
// The freeze-out run through the loaded table (bbnrates/host.h), for the
// exported functions of freezeout.cpp and monte_carlo.cpp.
#pragma once

#include <cstdint>

#include "util/diagnostic.h"
#include "weak/weak.h"

namespace bbn::freezeout {

struct Setup {
    double tau_n;                 // s
    double factor_np;             // on lambda_np = f[1]
    double factor_pn;             // on lambda_pn = r[1]
    const double *milestones_T9;  // n_milestones of them, in the order of the run
    int n_milestones;
    double steps_per_efold;
    // Whether the rates take the table's T_nu (rate_pn_born's factors at
    // each row); false only where every row is known to give factors of 1.
    bool neutrino_factors;
    // The factors of every row, made once for many runs; null: each run
    // makes those of the rows it passes.
    const weak::NpCorrection *row_factors = nullptr;
};

// The standard run: milestones T9 = 10, 3, 1.3, 1, FREEZEOUT_STEPS_PER_EFOLD.
Setup standard(double tau_n, double factor_np, double factor_pn);

// The run of the standard setup at the deviates q0 (lifetime) and q1
// (slot 1) of a draw.
// With neutrino_factors, row_factors (may be null) as in Setup.
Setup sampled(double q0, double q1, double tau_n, double tau_n_sigma, bool neutrino_factors,
              const weak::NpCorrection *row_factors = nullptr);

// Whether every row of the loaded table has the standard history's T_nu at
// its T (neutrino factors of exactly 1): a Monte Carlo asks once for all its
// draws.  True when no table is loaded (the run then refuses itself).
bool standard_neutrinos();

// The neutrino factors of the loaded table's rows into factors[0 ..
// COSMO_ROWS - 1].
void row_factors(weak::NpCorrection *factors);

// Integrates through the loaded table, forward in time whatever the order
// of its rows.  rows (room for n_milestones + 2 rows of FREEZEOUT_COLUMNS)
// may be null; *n_rows and *Y_p are written on success only, each when not
// null.  Returns 0; HOST_BAD_ARGUMENT (messages naming `function`) for a
// lifetime that is not positive and finite, a factor that is not finite and
// 0 or more, or a run whose X_n stops being a finite number of 0 or more;
// or the table's status with its message in d.
int run(const char *function, const Setup &setup, double *rows, int *n_rows, double *Y_p,
        Diagnostic *d);

// 0, or HOST_BAD_ARGUMENT unless tau_n > 0 and
// 0 <= tau_n_sigma <= FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA * tau_n.
int check_lifetime_spread(const char *function, double tau_n, double tau_n_sigma, Diagnostic *d);

// The most draws sampled_Y_ps takes in one walk through the table.
constexpr int block_draws = 128;

// Y_p[j] of draws first + j of `seed`, j = 0 .. n - 1 (n <= block_draws), as
// `run` gives each (only the first two deviates of a draw are made), in one
// walk through the table for all of them.  Returns n, or the first j whose
// run fails, with its status in *status and its message in d (the Y_p of
// the draws after it may or may not be written).
int sampled_Y_ps(std::uint64_t seed, std::uint64_t first, int n, double tau_n, double tau_n_sigma,
                 bool neutrino_factors, const weak::NpCorrection *row_factors, double *Y_p,
                 int *status, Diagnostic *d);

}  // namespace bbn::freezeout
