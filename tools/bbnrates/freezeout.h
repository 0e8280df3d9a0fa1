// The neutron fraction X_n through the thermal history, from the slot-1
// rates, and the helium-4 mass fraction it leaves:
//
//   dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n)
//
// with lambda_np = f[1] (neutron to proton, free decay included: the fit
// tends to 1/tau_n at low T) and lambda_pn = r[1] of rate_pn, at the
// table's temperature T9(t).  X_n starts in equilibrium,
// X_n = lambda_pn / (lambda_np + lambda_pn), at the table's first (hottest)
// row.  The equation is linear, so each step is exact for rates frozen at
// the step's geometric midpoint in time:
//
//   X_n(t + h) = X_eq + (X_n(t) - X_eq) exp(-Lambda h),
//   Lambda = lambda_np + lambda_pn,  X_eq = lambda_pn / Lambda,
//
// which is stable at any step and second order in the step.  Steps are
// log-spaced in time and end on every milestone.  Nearly all neutrons left
// when the deuterium bottleneck opens end up in helium-4, so
// Y_p = 2 X_n there.  The table must be loaded (bbnrates/cosmo.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bbn::tool {

// The bottleneck: deuterium survives photodissociation from T9 = 0.87
// (T = 75 keV) on.
constexpr double deuterium_bottleneck_T9 = 0.87;

// Factors on the two slot-1 rates, for rates other than the central fit.
struct RateFactors {
    double np = 1.0;  // on lambda_np = f[1]
    double pn = 1.0;  // on lambda_pn = r[1]
};

struct FreezeoutSetup {
    double tau_n = 879.4;  // s
    RateFactors factors;
    // Where X_n is reported, hottest first; those not colder than the first
    // row or not hotter than the bottleneck are left out.
    std::vector<double> milestones_T9 = {10, 3, 1.3, 1};
    double bottleneck_T9 = deuterium_bottleneck_T9;
    double steps_per_efold = 200;  // time steps per factor e in t
};

struct Milestone {
    double T9;
    double time;  // s
    double X_n;
    double X_n_equilibrium;  // lambda_pn / (lambda_np + lambda_pn) at T9
};

struct Freezeout {
    Milestone start;                    // the first row of the table
    std::vector<Milestone> milestones;  // those inside the table, then the bottleneck
    double Y_p;                         // 2 X_n at the bottleneck
};

// Integrates through the loaded table; false with the library's diagnostic
// line in *message when the table does not reach a point of the run.
bool integrate_freezeout(const FreezeoutSetup &setup, Freezeout *run, std::string *message);

// The factor that rate_pn_sampled applies to both slot-1 rates at the
// deviate q: 1.0006^q for q > 0, 0.9994^(-q) for q < 0 (the factors of the
// high and low variants), 1 for q = 0.
double slot1_factor(double q);

// A Monte Carlo run of the freeze-out: sample i (i = 0 .. samples-1) takes
// the deviates of draw i of `seed` (deviates.h): both slot-1 rates times
// slot1_factor(q[1]), in place of setup.factors, and the lifetime
// setup.tau_n + tau_n_sigma * q[0].  The rest of `setup` is shared by all
// samples.
struct Sampling {
    int samples = 0;
    std::uint64_t seed = 0;
    double tau_n_sigma = 0.0;  // s
};

// The largest tau_n_sigma / tau_n allowed: every drawn lifetime is then
// positive, since a deviate never reaches 8.58.
constexpr double max_relative_tau_n_sigma = 0.1;

// Y_p of each sample, its mean and its sample standard deviation,
//   mean = (sum_i Y_i) / n,  sd = sqrt(sum_i (Y_i - mean)^2 / (n - 1)),
// both sums taken in the order of i (0 for a single sample).
struct SampledFreezeout {
    std::vector<double> Y_p;
    double mean;
    double standard_deviation;
};

bool sample_freezeout(const FreezeoutSetup &setup, const Sampling &sampling,
                      SampledFreezeout *result, std::string *message);

}  // namespace bbn::tool
