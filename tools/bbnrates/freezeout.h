// SPDX-License-Identifier: BSD-3-Clause
// The freeze-out command's calls of the library (bbnrates/host.h): the run
// of the neutron fraction through the loaded table, and its Monte Carlo,
// into the shapes the command prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "progress.h"

namespace bbn::tool {

struct Milestone {
    double T9;
    double time;  // s
    double X_n;
    double X_n_equilibrium;
};

struct Freezeout {
    std::vector<Milestone> rows;  // the table's first row, the milestones, the bottleneck
    double Y_p;                   // 2 X_n at the bottleneck
};

// freezeout_run; false with the library's diagnostic line in *message.
bool run_freezeout(double tau_n, Freezeout *run, std::string *message);

// Draws 0 .. samples - 1 of `seed`, on `jobs` threads (0: one per processor).
struct Sampling {
    int samples = 0;
    std::uint64_t seed = 0;
    double tau_n_sigma = 0.0;  // s
    int jobs = 0;
};

struct SampledFreezeout {
    std::vector<double> Y_p;  // of draw i
    double mean, standard_deviation, standard_error;
};

// freezeout_monte_carlo and sample_statistics; the draws go to the library
// in pieces while `progress` is shown, else in one call (the same bits).
bool sample_freezeout(double tau_n, const Sampling &sampling, Progress *progress,
                      SampledFreezeout *result, std::string *message);

}  // namespace bbn::tool
