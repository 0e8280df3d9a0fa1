// SPDX-License-Identifier: BSD-3-Clause
// The rate functions touch no shared state: threads computing on distinct
// vectors get bit-identical results to one thread.
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"

namespace {

// Computes the forward, reverse, weak and integrated rates over a grid of temperatures, first on
// one thread and then on eight at once, and compares the results as raw bytes. Result holds
// doubles only, so no padding bytes can upset the comparison.
constexpr int points = 400;
constexpr int threads = 8;

struct Result {
    double f[RATE_SLOTS], r[RATE_SLOTS], weak[RATE_SLOTS], enu;
};

void compute(int variant, std::vector<Result> &out) {
    // New entries start as zeros, so a slot that the rate functions leave alone compares equal in
    // both runs.
    out.resize(points);
    for (int i = 0; i < points; ++i) {
        // The grid is geometric: T9 runs from 0.002 at i = 0 to about 265 at i = 399.
        const double T9 = 0.002 * std::pow(1.03, i);
        Result &x = out[i];
        bdf_rates(variant, BDF_SCALE_NP | BDF_SCALE_NUCLEAR, x.f, x.r, T9, 0.9 * T9, 879.4, 1.05);
        std::memset(x.weak, 0, sizeof x.weak);
        rate_weak(variant, x.weak);
        x.enu = rate_pn_enu(1 + i % 4, 20, T9, 0.9 * T9, 0.0);
    }
}

TEST(Threads, ConcurrentRatesMatchOneThreadBitForBit) {
    for (int variant : {0, 1, 2}) {
        std::vector<Result> reference;
        compute(variant, reference);
        std::vector<std::vector<Result>> results(threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(compute, variant, std::ref(results[t]));
        for (auto &t : pool) t.join();
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(std::memcmp(results[t].data(), reference.data(), points * sizeof(Result)), 0)
                << "thread " << t << " variant " << variant;
        }
    }
}

}  // namespace
