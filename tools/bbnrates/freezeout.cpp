// SPDX-License-Identifier: BSD-3-Clause
// The freeze-out command's calls of the library (see freezeout.h).
#include "freezeout.h"

#include <algorithm>

#include "bbnrates/host.h"
#include "jobs.h"

namespace bbn::tool {

namespace {

static_assert(max_jobs == HOST_MAX_THREADS, "--jobs takes what the library's Monte Carlo takes");

// Room for one diagnostic line of the library.
constexpr int message_room = 4096;

// Draws per call and thread while a progress line is shown: a call then
// takes a fraction of a second, and the threads' idle tail at its end stays
// a small share of it.
constexpr int draws_per_thread_and_call = 256;

}  // namespace

bool run_freezeout(double tau_n, Freezeout *run, std::string *message) {
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS];
    int n_rows = 0;
    char text[message_room];
    if (freezeout_run(tau_n, 1.0, 1.0, rows, &n_rows, &run->Y_p, text, message_room) != 0) {
        *message = text;
        return false;
    }
    run->rows.clear();
    for (int k = 0; k < n_rows; ++k) {
        const double *row = rows + k * FREEZEOUT_COLUMNS;
        run->rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return true;
}

bool sample_freezeout(double tau_n, const Sampling &sampling, Progress *progress,
                      SampledFreezeout *result, std::string *message) {
    char text[message_room];
    result->Y_p.assign(static_cast<std::size_t>(sampling.samples), 0.0);
    const int threads = sampling.jobs > 0 ? sampling.jobs : 1;
    const int piece =
        progress != nullptr && progress->shown()
            ? std::max(1, std::min(sampling.samples, threads * draws_per_thread_and_call))
            : sampling.samples;
    for (int first = 0; first < sampling.samples; first += piece) {
        const int count = std::min(piece, sampling.samples - first);
        if (freezeout_monte_carlo(sampling.seed, static_cast<std::uint64_t>(first), count, tau_n,
                                  sampling.tau_n_sigma, sampling.jobs, &result->Y_p[first], text,
                                  message_room) != 0) {
            *message = text;
            return false;
        }
        if (progress != nullptr) progress->update(first + count);
    }
    if (progress != nullptr) progress->finish();
    if (sample_statistics(sampling.samples, result->Y_p.data(), &result->mean,
                          &result->standard_deviation, &result->standard_error, text,
                          message_room) != 0) {
        *message = text;
        return false;
    }
    return true;
}

}  // namespace bbn::tool
