// SPDX-License-Identifier: BSD-3-Clause
// The rate functions allocate nothing: this host replaces the C library's
// allocator with a counting one and calls every rate function over a sweep
// of temperatures and variants.  (Not built with the sanitizers, which bring
// allocators of their own.)
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bbnrates.h"

#include "counting_allocator.h"

int main() {
    double f[RATE_SLOTS], r[RATE_SLOTS], v[RATE_SLOTS];
    double sink = 0.0;
    counting = true;
    for (int variant = 0; variant <= 3; ++variant) {
        for (double T9 = 0.0005; T9 < 500.0; T9 *= 1.1) {
            bdf_rates(variant, 0, f, r, T9, T9, 879.4, 1.0);
            bdf_rates(variant, BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f, r, T9, T9, 879.4, 1.1);
            rate_all(variant, f, T9);
            rate_pn(variant, f, r, T9, T9, 879.4);
            rate_pn_noerr(f, r, 100, T9, T9, 879.4, 0.0);
            rate_weak(variant, v);
            v[1] = 0.1 * variant - 0.15;
            for (int s = 2; s < RATE_SLOTS; ++s) v[s] = v[1];
            rate_all_sampled(v, f, T9);
            rate_pn_sampled(v[1], f, r, T9, T9, 879.4);
            bdf_rates_sampled(v, BDF_SCALE_NUCLEAR, f, r, T9, T9, 879.4, 1.1);
            rate_weak_sampled(v, v);
            rate_all_many(variant, 1, &T9, f);
            sink += rate_pn_enu(1 + variant, 50, T9, T9, 0.0) + f[12] + r[1] + v[2];
            sink += (max)(T9, 1.0) + (min)(T9, 1.0) + factorial(variant);
        }
    }
    counting = false;
    const long n = allocations.load();
    if (n != 0) {
        std::fprintf(stderr, "rate functions allocated %ld times\n", n);
        return 1;
    }
    std::printf("no allocation in the rate functions (%g)\n", sink);
    return 0;
}
