// SPDX-License-Identifier: BSD-3-Clause
// The neutron fraction X_n through the thermal history, from the slot-1
// rates, and the helium-4 mass fraction it leaves (bbnrates/host.h):
//
//   dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),
//
// each step exact for the rates frozen at its geometric midpoint in time,
//
//   X_n(t + h) = X_eq + (X_n(t) - X_eq) exp(-Lambda h),
//   Lambda = lambda_np + lambda_pn,  X_eq = lambda_pn / Lambda,
//
// which is stable at any step and second order in the step.  Nearly all
// neutrons left when the deuterium bottleneck opens end up in helium-4, so
// Y_p = 2 X_n there.
#define BBNRATES_NO_TIME  // this unit never calls the table's time()
#include "host/freezeout.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "cosmo/table.h"
#include "host/deviates.h"
#include "host/status.h"
#include "math/expm1.h"
#include "math/log.h"
#include "math/pow.h"
#include "util/export.h"
#include "util/minmax.h"
#include "weak/sampling.h"
#include "weak/weak.h"

namespace bbn::freezeout {

namespace {

constexpr double standard_milestones_T9[] = {10, 3, 1.3, 1};

struct NpRates {
    double np, pn;  // 1/s
};

// The fitted rates (rate_pn's central ones) times the caller's factors and
// the neutrino factors (exactly 1 on the standard history, where the product
// is the fitted rate to the bit).
NpRates np_rates(const weak::NpFit &fit, const Setup &setup, weak::NpCorrection neutrinos) {
    double f1 = 0.0, r1 = 0.0;
    weak::np_fit_rates(fit, setup.tau_n, &f1, &r1);
    return {setup.factor_np * f1 * neutrinos.np, setup.factor_pn * r1 * neutrinos.pn};
}

NpRates np_rates(double T9, const Setup &setup, weak::NpCorrection neutrinos) {
    return np_rates(weak::np_fit(T9), setup, neutrinos);
}

constexpr weak::NpCorrection no_correction = {1.0, 1.0};

// The neutrino factors of table row i: the Born rates at the row's T_nu
// over those at the standard history's T_nu at the row's T.
weak::NpCorrection row_correction(const Setup &setup, int i) {
    if (!setup.neutrino_factors) return no_correction;
    if (setup.row_factors != nullptr) return setup.row_factors[i];
    return weak::neutrino_correction(cosmo_data[COL_TEMPERATURE][i],
                                     cosmo_data[COL_NEUTRINO_TEMPERATURE][i]);
}

// The neutrino factors at temperature T (MeV) in the bracket of rows `row`,
// `row` + 1, linear in ln T between the two rows' factors (the temperatures
// are positive where the times need not be).  The run walks the rows in
// order, so `rows` keeps the factors of the last bracket and a step into
// the next one makes one row's factors.
struct BracketCorrections {
    int row = -2;  // the lower row of the bracket held (none yet)
    weak::NpCorrection at_row, at_next;
};

weak::NpCorrection correction_at(const Setup &setup, double T, int row, BracketCorrections *rows) {
    if (!setup.neutrino_factors) return no_correction;
    if (row != rows->row) {
        BracketCorrections next = {row, {}, {}};
        if (row == rows->row + 1) {  // the usual step, forward in the rows
            next.at_row = rows->at_next;
            next.at_next = row_correction(setup, row + 1);
        } else if (row == rows->row - 1) {  // backward, in a table from cold to hot
            next.at_row = row_correction(setup, row);
            next.at_next = rows->at_row;
        } else {
            next.at_row = row_correction(setup, row);
            next.at_next = row_correction(setup, row + 1);
        }
        *rows = next;
    }
    const weak::NpCorrection a = rows->at_row, b = rows->at_next;
    if (a.np == b.np && a.pn == b.pn) return a;
    const double T0 = cosmo_data[COL_TEMPERATURE][row], T1 = cosmo_data[COL_TEMPERATURE][row + 1];
    double s = bbn::log(T / T0) / bbn::log(T1 / T0);
    s = s > 0.0 ? smaller(s, 1.0) : 0.0;  // within the bracket, and 0 for no number
    return {a.np + (b.np - a.np) * s, a.pn + (b.pn - a.pn) * s};
}

double equilibrium(NpRates rates) {
    const double total = rates.np + rates.pn;
    return total > 0.0 ? rates.pn / total : 0.0;
}

// X_n after h seconds at fixed rates: X_eq + (X - X_eq) e^(-Lambda h).
double relax(double X_n, NpRates rates, double h) {
    return X_n - (equilibrium(rates) - X_n) * bbn::expm1(-(rates.np + rates.pn) * h);
}

// ceil(steps_per_efold ln(t_to / t_from)) steps, at least one; a count that
// is not a number or does not fit an int (a time of 0 or below in the table)
// is one step as well.
int step_count(double t_from, double t_to, double steps_per_efold) {
    const double wanted = std::ceil(steps_per_efold * bbn::log(t_to / t_from));
    return wanted >= 1.0 && wanted <= static_cast<double>(INT_MAX) ? static_cast<int>(wanted) : 1;
}

// sqrt(t0 t1), also where the product of two positive times leaves the
// normal doubles (times below 1e-154 s or above 1e154 s): there it is the
// product of the square roots, kept between the two.
double geometric_mean(double t0, double t1) {
    const double product = t0 * t1;
    if ((product >= DBL_MIN && product <= DBL_MAX) || !(t0 > 0.0 && t1 > 0.0)) {
        return std::sqrt(product);
    }
    const double mean = std::sqrt(t0) * std::sqrt(t1);
    return smaller(larger(mean, smaller(t0, t1)), larger(t0, t1));
}

// The steps from t_from to t_to, log-spaced: visit->step(T9, h, neutrinos)
// for each, at the temperature of its geometric midpoint in time.
template <class Visit>
int advance(double t_from, double t_to, const Setup &setup, cosmo_cursor *cursor,
            BracketCorrections *corrections, Visit *visit, Diagnostic *d) {
    const int steps = step_count(t_from, t_to, setup.steps_per_efold);
    const double ratio = bbn::pow(t_to / t_from, 1.0 / steps);
    double t = t_from;
    for (int k = 1; k <= steps; ++k) {
        const double next = k == steps ? t_to : t_from * bbn::pow(ratio, k);
        double T = 0.0;
        const double middle = geometric_mean(t, next);
        const int status = cosmo::interpolate(cursor, COL_TIME, COL_TEMPERATURE, middle, &T, d);
        if (status != 0) return status;
        const weak::NpCorrection neutrinos =
            correction_at(setup, T, cursor->bracket[COL_TIME], corrections);
        visit->step(T / HOST_MEV_PER_T9, next - t, neutrinos);
        t = next;
    }
    return 0;
}

void put_row(double *rows, int k, double T9, double time, double X_n, double X_n_equilibrium) {
    if (rows == nullptr) return;
    double *row = host::row_of(rows, k, FREEZEOUT_COLUMNS);
    row[0] = T9;
    row[1] = time;
    row[2] = X_n;
    row[3] = X_n_equilibrium;
}

bool finite_and_not_negative(double x) { return x >= 0.0 && x <= DBL_MAX; }

// A run needs a positive finite lifetime and finite factors of 0 or more;
// anything else makes rates that are negative or no numbers.
int check_setup(const char *function, const Setup &setup, Diagnostic *d) {
    if (!(setup.tau_n > 0.0 && setup.tau_n <= DBL_MAX)) {
        return report(d, HOST_BAD_ARGUMENT,
                      "%s %s: the neutron lifetime %g s is not a positive finite number.\n",
                      function, setup.tau_n);
    }
    const struct {
        const char *name;
        double value;
    } factors[] = {{"factor_np", setup.factor_np}, {"factor_pn", setup.factor_pn}};
    for (const auto &factor : factors) {
        if (!finite_and_not_negative(factor.value)) {
            return report(d, HOST_BAD_ARGUMENT,
                          "%s %s: %s = %g is not a finite number of 0 or more.\n", function,
                          factor.name, factor.value);
        }
    }
    return 0;
}

// A run whose X_n is no longer a finite number of 0 or more (rates too fast
// for a double, a table whose times do not run one way) is refused at the
// stop where that is seen, rather than reported as a result.
int check_fraction(const char *function, double X_n, double T9, double time, Diagnostic *d) {
    if (finite_and_not_negative(X_n)) return 0;
    return report(d, HOST_BAD_ARGUMENT,
                  "%s %s: the neutron fraction comes out as %g at T9 = %g (t = %g s): the "
                  "lifetime, the factors or the table's times are beyond what the run can "
                  "integrate.\n",
                  function, X_n, T9, time);
}

// The earliest row in time that is no hotter than the slot-1 fit's range
// (RATE_PN_MAX_T9): rows hotter than that are passed over, as the fit's
// rates there are no rates (the p->n one turns negative); into *row.
// HOST_BAD_ARGUMENT when every row is hotter.
int first_row_in_fit_range(const char *function, bool cold_to_hot, int *row, Diagnostic *d) {
    const double hottest_T = RATE_PN_MAX_T9 * HOST_MEV_PER_T9;
    const double *T = cosmo_data[COL_TEMPERATURE];
    const int step = cold_to_hot ? -1 : 1;
    for (int i = cold_to_hot ? COSMO_ROWS - 1 : 0; i >= 0 && i < COSMO_ROWS; i += step) {
        if (!(T[i] > hottest_T)) {
            *row = i;
            return 0;
        }
    }
    const double coldest_T9 = T[cold_to_hot ? 0 : COSMO_ROWS - 1] / HOST_MEV_PER_T9;
    return report(d, HOST_BAD_ARGUMENT,
                  "%s %s: the table is hotter than T9 = %g throughout (its last row in time is at "
                  "T9 = %g), and the slot-1 fit of the n<->p rates holds only up to T9 = %g.\n",
                  function, RATE_PN_MAX_T9, coldest_T9, RATE_PN_MAX_T9);
}

}  // namespace

Setup standard(double tau_n, double factor_np, double factor_pn) {
    return {tau_n, factor_np, factor_pn, standard_milestones_T9, 4, FREEZEOUT_STEPS_PER_EFOLD,
            true};
}

Setup sampled(double q0, double q1, double tau_n, double tau_n_sigma, bool neutrino_factors,
              const weak::NpCorrection *row_factors) {
    const double factor = sampled_factor(q1, weak::pn_high_factor, weak::pn_low_factor);
    Setup setup = standard(tau_n + tau_n_sigma * q0, factor, factor);
    setup.neutrino_factors = neutrino_factors;
    setup.row_factors = row_factors;
    return setup;
}

bool standard_neutrinos() {
    if (!cosmo_data_loaded) return true;  // the run refuses itself
    for (int i = 0; i < COSMO_ROWS; ++i) {
        const weak::NpCorrection c = weak::neutrino_correction(
            cosmo_data[COL_TEMPERATURE][i], cosmo_data[COL_NEUTRINO_TEMPERATURE][i]);
        if (c.np != 1.0 || c.pn != 1.0) return false;
    }
    return true;
}

void row_factors(weak::NpCorrection *factors) {
    for (int i = 0; i < COSMO_ROWS; ++i) {
        factors[i] = weak::neutrino_correction(cosmo_data[COL_TEMPERATURE][i],
                                               cosmo_data[COL_NEUTRINO_TEMPERATURE][i]);
    }
}

namespace {

// The walk through the loaded table, which depends on the table and on the
// milestones, the steps and the neutrino factors of the setup alone, not on
// its lifetime or rate factors: visit->start(T9, time, neutrinos) at the
// first row, visit->step(T9, h, neutrinos) at each step (advance), and at
// each stop visit->stop(T9, time, d), a status that ends the walk unless 0,
// then visit->row(T9, time, neutrinos).  Returns 0 or the first failure.
template <class Visit>
int walk(const char *function, const Setup &setup, Visit *visit, Diagnostic *d) {
    int status = 0;
    // The lookups take the direction of a column from its first two values:
    // by time they find no row in a table whose first two rows share their
    // time (a repeated first row), so the run could not start.
    if (cosmo_data_loaded && COSMO_ROWS >= 2 &&
        cosmo_data[COL_TIME][0] == cosmo_data[COL_TIME][1]) {
        return report(d, HOST_BAD_ARGUMENT,
                      "%s %s: the table's first two rows are at the same time, t = %g s: lookups "
                      "by time tell the direction of the times from those two rows, and find "
                      "none.\n",
                      function, cosmo_data[COL_TIME][0]);
    }
    // The first row.  Interpolating there has the table refuse itself when
    // it is not loaded or too short to interpolate in.
    double start_time = cosmo_data_loaded && COSMO_ROWS > 0 ? cosmo_data[COL_TIME][0] : 0.0;
    double start_T = 0.0;
    status = cosmo::interpolate(COL_TIME, COL_TEMPERATURE, start_time, &start_T, d);
    if (status != 0) return status;
    // The run goes forward in time, from the earliest row: the first, or the
    // last where the times fall down the rows (a table from cold to hot).
    const bool cold_to_hot = determine_sort_order(cosmo_data[COL_TIME], COSMO_ROWS) == 1;
    int start = 0;
    status = first_row_in_fit_range(function, cold_to_hot, &start, d);
    if (status != 0) return status;
    start_time = cosmo_data[COL_TIME][start];
    start_T = cosmo_data[COL_TEMPERATURE][start];
    visit->start(start_T / HOST_MEV_PER_T9, start_time, row_correction(setup, start));

    // The stops: the milestones inside the run, then the bottleneck.  The
    // run walks the table in order, so its lookups go through a cursor.
    cosmo_cursor cursor{};
    BracketCorrections corrections;
    double t = start_time;
    for (int m = 0; m <= setup.n_milestones; ++m) {
        const bool bottleneck = m == setup.n_milestones;
        const double T9 = bottleneck ? FREEZEOUT_BOTTLENECK_T9 : setup.milestones_T9[m];
        if (!bottleneck && !(T9 * HOST_MEV_PER_T9 < start_T && T9 > FREEZEOUT_BOTTLENECK_T9))
            continue;
        double t_stop = 0.0;
        status = cosmo::interpolate(&cursor, COL_TEMPERATURE, COL_TIME, T9 * HOST_MEV_PER_T9,
                                    &t_stop, d);
        if (status == 0) status = advance(t, t_stop, setup, &cursor, &corrections, visit, d);
        if (status == 0) status = visit->stop(T9, t_stop, d);
        if (status != 0) return status;
        visit->row(T9, t_stop,
                   correction_at(setup, T9 * HOST_MEV_PER_T9, cursor.bracket[COL_TEMPERATURE],
                                 &corrections));
        t = t_stop;
    }
    return 0;
}

// X_n along the walk, and the rows of its start and stops into rows (may be
// null).
struct Evaluation {
    const char *function;
    const Setup &setup;
    double *rows;
    int n_rows = 0;
    double X_n = 0.0;

    void start(double T9, double time, weak::NpCorrection neutrinos) {
        X_n = equilibrium(np_rates(T9, setup, neutrinos));
        put_row(rows, n_rows++, T9, time, X_n, X_n);
    }
    void step(double T9, double h, weak::NpCorrection neutrinos) {
        X_n = relax(X_n, np_rates(T9, setup, neutrinos), h);
    }
    int stop(double T9, double time, Diagnostic *d) const {
        return check_fraction(function, X_n, T9, time, d);
    }
    void row(double T9, double time, weak::NpCorrection neutrinos) {
        if (rows != nullptr) {
            put_row(rows, n_rows, T9, time, X_n, equilibrium(np_rates(T9, setup, neutrinos)));
        }
        ++n_rows;
    }
};

// The walk for a block of runs at once: each step's fit is made once and
// gives the rates of every run's own lifetime and factors, each run's
// operations the same and in the same order as Evaluation's (rows aside).
struct BlockEvaluation {
    const Setup *setups;  // n of them, all accepted by check_setup
    int n;
    double *X_n;   // n
    bool *finite;  // n: whether X_n was a finite number of 0 or more at every stop so far

    void start(double T9, double, weak::NpCorrection neutrinos) const {
        const weak::NpFit fit = weak::np_fit(T9);
        for (int j = 0; j < n; ++j) X_n[j] = equilibrium(np_rates(fit, setups[j], neutrinos));
    }
    void step(double T9, double h, weak::NpCorrection neutrinos) const {
        const weak::NpFit fit = weak::np_fit(T9);
        for (int j = 0; j < n; ++j) X_n[j] = relax(X_n[j], np_rates(fit, setups[j], neutrinos), h);
    }
    int stop(double, double, Diagnostic *) const {
        for (int j = 0; j < n; ++j) finite[j] = finite[j] && finite_and_not_negative(X_n[j]);
        return 0;
    }
    void row(double, double, weak::NpCorrection) const {}
};

}  // namespace

int run(const char *function, const Setup &setup, double *rows, int *n_rows, double *Y_p,
        Diagnostic *d) {
    int status = check_setup(function, setup, d);
    if (status != 0) return status;
    Evaluation evaluation{function, setup, rows};
    status = walk(function, setup, &evaluation, d);
    if (status != 0) return status;
    if (n_rows != nullptr) *n_rows = evaluation.n_rows;
    if (Y_p != nullptr) *Y_p = 2.0 * evaluation.X_n;
    return 0;
}

int check_lifetime_spread(const char *function, double tau_n, double tau_n_sigma, Diagnostic *d) {
    const double widest = FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA * tau_n;
    if (!(tau_n > 0.0)) {
        return report(d, HOST_BAD_ARGUMENT, "%s %s: tau_n = %g s is not positive.\n", function,
                      tau_n);
    }
    if (!(tau_n_sigma >= 0.0 && tau_n_sigma <= widest)) {
        return report(d, HOST_BAD_ARGUMENT,
                      "%s %s: tau_n_sigma = %g s is outside 0 to tau_n / 10 = %g s.\n", function,
                      tau_n_sigma, widest);
    }
    return 0;
}

int sampled_Y_ps(std::uint64_t seed, std::uint64_t first, int n, double tau_n, double tau_n_sigma,
                 bool neutrino_factors, const weak::NpCorrection *row_factors, double *Y_p,
                 int *status, Diagnostic *d) {
    constexpr const char *function = "freezeout_monte_carlo";
    Setup setups[block_draws];
    bool accepted = true;  // a lifetime spread that passed its check makes no setup refused
    for (int j = 0; j < n; ++j) {
        deviates::Stream stream = deviates::stream_of(seed, first + static_cast<std::uint64_t>(j));
        const double q0 = stream.gaussian();
        const double q1 = stream.gaussian();
        setups[j] = sampled(q0, q1, tau_n, tau_n_sigma, neutrino_factors, row_factors);
        Diagnostic refusal;
        accepted = accepted && check_setup(function, setups[j], &refusal) == 0;
    }
    double X_n[block_draws];
    bool finite[block_draws];
    for (int j = 0; j < n; ++j) finite[j] = true;
    BlockEvaluation block{setups, n, X_n, finite};
    Setup walk_setup = standard(tau_n, 1.0, 1.0);
    walk_setup.neutrino_factors = neutrino_factors;
    walk_setup.row_factors = row_factors;
    Diagnostic walk_failure;
    const bool walked = accepted && walk(function, walk_setup, &block, &walk_failure) == 0;
    // A run the block could not finish (a failing table, an X_n that is no
    // finite number at a stop; a refused setup, which fails its whole
    // block) runs alone, which tells why.
    for (int j = 0; j < n; ++j) {
        if (walked && finite[j]) {
            Y_p[j] = 2.0 * X_n[j];
            continue;
        }
        const int code = run(function, setups[j], nullptr, nullptr, &Y_p[j], d);
        if (code != 0) {
            *status = code;
            return j;
        }
    }
    return n;
}

}  // namespace bbn::freezeout

namespace {

using bbn::Diagnostic;

// rows and n_rows come together or not at all.
int check_rows(Diagnostic *d, const char *function, const double *rows, const int *n_rows) {
    if (rows != nullptr && n_rows == nullptr) return bbn::host::null_pointer(d, function, "n_rows");
    if (rows == nullptr && n_rows != nullptr) return bbn::host::null_pointer(d, function, "rows");
    return 0;
}

// The run walks the milestones in the order given, forward in time, so
// they must fall: a milestone hotter than the one before it would be
// integrated backwards.
int check_milestones(Diagnostic *d, const char *function, const double *milestones_T9,
                     int n_milestones) {
    for (int m = 0; m < n_milestones; ++m) {
        const double T9 = milestones_T9[m];
        if (std::isnan(T9)) {
            return bbn::report(d, HOST_BAD_ARGUMENT, "%s %s: milestones_T9[%d] is not a number.\n",
                               function, m);
        }
        if (m > 0 && T9 > milestones_T9[m - 1]) {
            return bbn::report(d, HOST_BAD_ARGUMENT,
                               "%s %s: milestones_T9[%d] = %g is hotter than milestones_T9[%d] = "
                               "%g: the milestones go hottest first.\n",
                               function, m, T9, m - 1, milestones_T9[m - 1]);
        }
    }
    return 0;
}

}  // namespace

extern "C" {

BBN_EXPORT int freezeout_run(double tau_n, double factor_np, double factor_pn, double *rows,
                             int *n_rows, double *Y_p, char *message, int message_size) {
    Diagnostic d;
    int status = check_rows(&d, "freezeout_run", rows, n_rows);
    if (status == 0) {
        status = bbn::freezeout::run("freezeout_run",
                                     bbn::freezeout::standard(tau_n, factor_np, factor_pn), rows,
                                     n_rows, Y_p, &d);
    }
    return bbn::copy_message(status, d, message, message_size);
}

BBN_EXPORT int freezeout_run_custom(double tau_n, double factor_np, double factor_pn,
                                    const double *milestones_T9, int n_milestones,
                                    double steps_per_efold, double *rows, int *n_rows, double *Y_p,
                                    char *message, int message_size) {
    constexpr const char *function = "freezeout_run_custom";
    Diagnostic d;
    int status = 0;
    if (n_milestones < 0) {
        status = bbn::host::negative_count(&d, function, "n_milestones", n_milestones);
    } else if (n_milestones > INT_MAX - 2) {
        status = bbn::report(&d, HOST_BAD_COUNT,
                             "%s %s: n_milestones = %d leaves no room to count the rows.\n",
                             function, n_milestones);
    }
    if (status == 0) {
        status = bbn::host::need_array(&d, function, "milestones_T9", milestones_T9, n_milestones);
    }
    if (status == 0) {
        status = bbn::host::row_count(&d, function, "rows", n_milestones + 2LL, FREEZEOUT_COLUMNS);
    }
    if (status == 0) status = check_rows(&d, function, rows, n_rows);
    if (status == 0 &&
        !(steps_per_efold > 0.0 && steps_per_efold <= FREEZEOUT_MAX_STEPS_PER_EFOLD)) {
        status =
            bbn::report(&d, HOST_BAD_ARGUMENT, "%s %s: steps_per_efold = %g is outside (0, %g].\n",
                        function, steps_per_efold, FREEZEOUT_MAX_STEPS_PER_EFOLD);
    }
    if (status == 0) status = check_milestones(&d, function, milestones_T9, n_milestones);
    if (status == 0) {
        const bbn::freezeout::Setup setup = {
            tau_n, factor_np, factor_pn, milestones_T9, n_milestones, steps_per_efold, true};
        status = bbn::freezeout::run(function, setup, rows, n_rows, Y_p, &d);
    }
    return bbn::copy_message(status, d, message, message_size);
}

BBN_EXPORT int freezeout_run_sampled(const double *q, double tau_n, double tau_n_sigma,
                                     double *rows, int *n_rows, double *Y_p, char *message,
                                     int message_size) {
    constexpr const char *function = "freezeout_run_sampled";
    Diagnostic d;
    int status = q == nullptr ? bbn::host::null_pointer(&d, function, "q") : 0;
    if (status == 0) status = check_rows(&d, function, rows, n_rows);
    if (status == 0)
        status = bbn::freezeout::check_lifetime_spread(function, tau_n, tau_n_sigma, &d);
    if (status == 0) {
        status = bbn::freezeout::run(function,
                                     bbn::freezeout::sampled(q[0], q[1], tau_n, tau_n_sigma, true),
                                     rows, n_rows, Y_p, &d);
    }
    return bbn::copy_message(status, d, message, message_size);
}

BBN_EXPORT int sample_statistics(int n, const double *values, double *mean,
                                 double *standard_deviation, double *standard_error, char *message,
                                 int message_size) {
    constexpr const char *function = "sample_statistics";
    Diagnostic d;
    int status = 0;
    if (n < 1) {
        status = bbn::report(&d, HOST_BAD_COUNT,
                             "%s %s: n = %d, but at least one value is needed.\n", function, n);
    } else if (values == nullptr) {
        status = bbn::host::null_pointer(&d, function, "values");
    }
    if (status == 0) {
        const double count = static_cast<double>(n);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += values[i];
        const double average = sum / count;
        double squares = 0.0;
        for (int i = 0; i < n; ++i) squares += (values[i] - average) * (values[i] - average);
        const double deviation = n > 1 ? std::sqrt(squares / (count - 1.0)) : 0.0;
        if (mean != nullptr) *mean = average;
        if (standard_deviation != nullptr) *standard_deviation = deviation;
        if (standard_error != nullptr) *standard_error = deviation / std::sqrt(count);
    }
    return bbn::copy_message(status, d, message, message_size);
}

}  // extern "C"
