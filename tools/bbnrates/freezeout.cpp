// The neutron fraction through the thermal history (see freezeout.h).
#include "freezeout.h"

#include <algorithm>
#include <cmath>

#include "bbnrates/cosmo.h"
#include "bbnrates/rates.h"
#include "deviates.h"
#include "table_file.h"

namespace bbn::tool {

namespace {

// The factors of the high and low variants on both slot-1 rates.
constexpr double slot1_high_factor = 1.0006;
constexpr double slot1_low_factor = 0.9994;

struct NpRates {
    double np, pn;  // 1/s
};

NpRates np_rates(double T9, const FreezeoutSetup &setup) {
    double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
    rate_pn(0, f, r, T9, T9, setup.tau_n);
    return {setup.factors.np * f[1], setup.factors.pn * r[1]};
}

double equilibrium(NpRates rates) {
    const double total = rates.np + rates.pn;
    return total > 0.0 ? rates.pn / total : 0.0;
}

// X_n after h seconds at fixed rates: X_eq + (X - X_eq) e^(-Lambda h).
double relax(double X_n, NpRates rates, double h) {
    return X_n - (equilibrium(rates) - X_n) * std::expm1(-(rates.np + rates.pn) * h);
}

bool T9_at_time(double t, double *T9, std::string *message) {
    double T = 0.0;
    if (!interpolate(COL_TIME, COL_TEMPERATURE, t, &T, message)) return false;
    *T9 = T / mev_per_t9;
    return true;
}

// X_n carried from t_from to t_to in log-spaced steps.
bool advance(double t_from, double t_to, const FreezeoutSetup &setup, double *X_n,
             std::string *message) {
    const int steps =
        std::max(1, static_cast<int>(std::ceil(setup.steps_per_efold * std::log(t_to / t_from))));
    const double ratio = std::pow(t_to / t_from, 1.0 / steps);
    double t = t_from;
    for (int k = 1; k <= steps; ++k) {
        const double next = k == steps ? t_to : t_from * std::pow(ratio, k);
        double T9 = 0.0;
        if (!T9_at_time(std::sqrt(t * next), &T9, message)) return false;
        *X_n = relax(*X_n, np_rates(T9, setup), next - t);
        t = next;
    }
    return true;
}

// The points of the run after the start: the milestones inside the table,
// then the bottleneck.
std::vector<double> stops_T9(const FreezeoutSetup &setup, double start_T) {
    std::vector<double> stops;
    for (double T9 : setup.milestones_T9) {
        if (T9 * mev_per_t9 < start_T && T9 > setup.bottleneck_T9) stops.push_back(T9);
    }
    stops.push_back(setup.bottleneck_T9);
    return stops;
}

}  // namespace

bool integrate_freezeout(const FreezeoutSetup &setup, Freezeout *run, std::string *message) {
    // The first row.  Interpolating there has the library refuse a table too
    // short to interpolate in (an empty one has no row: time 0 stands in).
    const double start_time = COSMO_ROWS > 0 ? cosmo_data[COL_TIME][0] : 0.0;
    double start_T = 0.0;
    if (!interpolate(COL_TIME, COL_TEMPERATURE, start_time, &start_T, message)) return false;
    start_T = cosmo_data[COL_TEMPERATURE][0];
    const double start_T9 = start_T / mev_per_t9;
    const double start_X_n = equilibrium(np_rates(start_T9, setup));
    run->start = {start_T9, start_time, start_X_n, start_X_n};
    run->milestones.clear();

    double t = start_time, X_n = start_X_n;
    for (double T9 : stops_T9(setup, start_T)) {
        double t_stop = 0.0;
        if (!interpolate(COL_TEMPERATURE, COL_TIME, T9 * mev_per_t9, &t_stop, message) ||
            !advance(t, t_stop, setup, &X_n, message)) {
            return false;
        }
        run->milestones.push_back({T9, t_stop, X_n, equilibrium(np_rates(T9, setup))});
        t = t_stop;
    }
    run->Y_p = 2.0 * X_n;
    return true;
}

double slot1_factor(double q) {
    if (q > 0.0) return std::pow(slot1_high_factor, q);
    if (q < 0.0) return std::pow(slot1_low_factor, -q);
    return q == 0.0 ? 1.0 : q;  // NaN stays NaN
}

bool sample_freezeout(const FreezeoutSetup &setup, const Sampling &sampling,
                      SampledFreezeout *result, std::string *message) {
    result->Y_p.clear();
    for (int i = 0; i < sampling.samples; ++i) {
        const deviates::Deviates q = deviates::draw(sampling.seed, static_cast<std::uint64_t>(i));
        FreezeoutSetup drawn = setup;
        drawn.tau_n = setup.tau_n + sampling.tau_n_sigma * q[0];
        drawn.factors.np = drawn.factors.pn = slot1_factor(q[1]);
        Freezeout run;
        if (!integrate_freezeout(drawn, &run, message)) return false;
        result->Y_p.push_back(run.Y_p);
    }
    const double n = static_cast<double>(result->Y_p.size());
    double sum = 0.0;
    for (double y : result->Y_p) sum += y;
    result->mean = sum / n;
    double squares = 0.0;
    for (double y : result->Y_p) squares += (y - result->mean) * (y - result->mean);
    result->standard_deviation = n > 1.0 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    return true;
}

}  // namespace bbn::tool
