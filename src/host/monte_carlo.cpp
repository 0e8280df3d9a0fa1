// SPDX-License-Identifier: BSD-3-Clause
// The Monte Carlo freeze-out over draws first .. first + count - 1 of a seed
// (bbnrates/host.h), shared by worker threads.  Each draw's Y_p depends on
// its index alone and goes to its own entry of the caller's array, so any
// number of workers, taking chunks of draws in any order, fill the same bits.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "host/freezeout.h"
#include "host/status.h"
#include "util/export.h"

namespace {

using bbn::Diagnostic;

struct Draws {
    std::uint64_t seed, first;
    int count;
    int chunk;  // draws a worker takes at a time, in one walk through the table
    double tau_n, tau_n_sigma;
    bool neutrino_factors;  // the table's T_nu is not the standard history's everywhere
    const bbn::weak::NpCorrection *row_factors = nullptr;  // then the rows' factors
    double *Y_p;

    std::atomic<long long> next{0};  // wide enough never to wrap
    // The lowest failing draw (count while none failed), its status and
    // message.  A worker skips the draws above it.
    std::atomic<int> lowest_failure;
    int status = 0;
    std::mutex failure_lock;
    Diagnostic *failure;

    void note_failure(int i, int code, const Diagnostic &d) {
        std::lock_guard<std::mutex> hold(failure_lock);
        if (i >= lowest_failure.load()) return;
        lowest_failure.store(i);
        status = code;
        *failure = d;
    }

    void work() {
        Diagnostic d;
        for (;;) {
            const long long taken = next.fetch_add(chunk);
            if (taken >= count) return;
            const int start = static_cast<int>(taken);
            const int stop = static_cast<int>(std::min<long long>(count, taken + chunk));
            if (start >= lowest_failure.load()) continue;
            int code = 0;
            const int done = bbn::freezeout::sampled_Y_ps(
                seed, first + static_cast<std::uint64_t>(start), stop - start, tau_n, tau_n_sigma,
                neutrino_factors, row_factors, &Y_p[start], &code, &d);
            if (done < stop - start) note_failure(start + done, code, d);
        }
    }
};

// The workers: `threads`, or one per processor, never more than
// HOST_MAX_THREADS or count.
int worker_count(int threads, int count) {
    unsigned wanted =
        threads > 0 ? static_cast<unsigned>(threads) : std::thread::hardware_concurrency();
    if (wanted == 0) wanted = 1;
    wanted = std::min<unsigned>(wanted, HOST_MAX_THREADS);
    return static_cast<int>(std::min<unsigned>(wanted, static_cast<unsigned>(count)));
}

}  // namespace

extern "C" BBN_EXPORT int freezeout_monte_carlo(uint64_t seed, uint64_t first, int count,
                                                double tau_n, double tau_n_sigma, int threads,
                                                double *Y_p, char *message, int message_size) {
    constexpr const char *function = "freezeout_monte_carlo";
    Diagnostic d;
    int status = 0;
    if (count < 0) {
        status = bbn::host::negative_count(&d, function, "count", count);
    } else if (count > 0 && first > UINT64_MAX - static_cast<std::uint64_t>(count - 1)) {
        status = bbn::report(&d, HOST_BAD_COUNT, "%s %s: draws %llu to %llu + %d pass 2^64 - 1.\n",
                             function, static_cast<unsigned long long>(first),
                             static_cast<unsigned long long>(first), count - 1);
    }
    if (status == 0) status = bbn::host::need_array(&d, function, "Y_p", Y_p, count);
    if (status == 0 && (threads < 0 || threads > HOST_MAX_THREADS)) {
        status = bbn::report(&d, HOST_BAD_ARGUMENT, "%s %s: threads = %d is outside 0 to %d.\n",
                             function, threads, HOST_MAX_THREADS);
    }
    if (status == 0)
        status = bbn::freezeout::check_lifetime_spread(function, tau_n, tau_n_sigma, &d);
    if (status != 0 || count == 0) return bbn::copy_message(status, d, message, message_size);

    Draws draws;
    draws.seed = seed;
    draws.first = first;
    draws.count = count;
    draws.tau_n = tau_n;
    draws.tau_n_sigma = tau_n_sigma;
    // Once for all draws: on the standard history no draw needs to look at
    // the neutrino temperatures.
    draws.neutrino_factors = !bbn::freezeout::standard_neutrinos();
    // Elsewhere the rows' factors once for all draws (two doubles a row);
    // without the memory every draw makes those of its rows itself.
    std::vector<bbn::weak::NpCorrection> factors;
    if (draws.neutrino_factors) {
        try {
            factors.resize(static_cast<std::size_t>(COSMO_ROWS));
            bbn::freezeout::row_factors(factors.data());
            draws.row_factors = factors.data();
        } catch (...) {
        }
    }
    draws.Y_p = Y_p;
    draws.lowest_failure.store(count);
    draws.failure = &d;

    // The caller's thread is a worker too; a thread that cannot be started
    // leaves its share to those that run.
    const int workers = worker_count(threads, count);
    // The walk through the table (its step times, temperatures and fits) is
    // the same for every draw, so a chunk shares one; chunks small enough
    // that every worker gets several.
    draws.chunk = std::clamp(count / (4 * workers), 1, bbn::freezeout::block_draws);
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(static_cast<std::size_t>(workers - 1));
        for (int w = 1; w < workers; ++w) helpers.emplace_back([&draws] { draws.work(); });
    } catch (...) {
    }
    draws.work();
    for (std::thread &helper : helpers) helper.join();
    return bbn::copy_message(draws.status, d, message, message_size);
}
