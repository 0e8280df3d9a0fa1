// SPDX-License-Identifier: BSD-3-Clause
// The host functions allocate nothing (the Monte Carlo on one thread
// included): this host replaces the C library's allocator with a counting
// one and calls each of them, the failing forms too, with the table loaded.
// (Not built with the sanitizers, which bring allocators of their own.)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bbnrates.h"

#include "counting_allocator.h"

// Sets up every buffer and loads the table first, then switches counting on, makes the calls, and
// switches it off before freeing or printing. Successful calls are OR-ed into one status, while
// the refusals are compared with their exact codes. Exit code 2 means the setup failed, 1 that a
// call gave the wrong status or something allocated.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: host_no_heap STANDARD_HISTORY\n", stderr);
        return 2;
    }
    char message[512];
    if (load_cosmo_data_checked(argv[1], message, sizeof message) != 0) {
        std::fputs(message, stderr);
        return 2;
    }
    constexpr int n = 40;
    // These vectors take their heap blocks here, while counting is still off; creating or growing
    // one further down would be counted as an allocation.
    std::vector<double> T9(n), f(n * RATE_SLOTS), r(n * RATE_SLOTS), f1(n), r1(n), y(n), t(n);
    for (int i = 0; i < n; ++i) {
        // Temperatures run from 0.01 to 16 and times from 0.02 to 0.8; the table must span those
        // times, or the lookup's status spoils the run.
        T9[i] = 0.01 * (i + 1) * (i + 1);
        t[i] = 0.02 * (i + 1);
    }
    double q[RATE_SLOTS], rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = 0.0, mean = 0.0;
    const double milestones[2] = {5, 1.2}, before_the_table = -1.0;
    int n_rows = 0, status = 0;

    counting = true;
    // Has to come first: the sampled calls below read the deviates it puts in q.
    status |= draw_deviates(7, 3, q, message, sizeof message);
    status |= freezeout_run(879.4, 1.0, 1.01, rows, &n_rows, &Y_p, message, sizeof message);
    status |= freezeout_run_custom(879.4, 1.0, 1.0, milestones, 2, 150.0, rows, &n_rows, &Y_p,
                                   message, sizeof message);
    status |= freezeout_run_sampled(q, 879.4, 1.0, nullptr, nullptr, &Y_p, message, sizeof message);
    status |= freezeout_monte_carlo(7, 0, 6, 879.4, 1.0, 1, y.data(), message, sizeof message);
    // Reads the six values the Monte Carlo just left in y, so it must run before the table lookup
    // overwrites them.
    status |= sample_statistics(6, y.data(), &mean, nullptr, nullptr, message, sizeof message);
    for (int flags : {0, BDF_SCALE_NP | BDF_SCALE_NUCLEAR}) {
        status |= bdf_rates_many(1, flags, n, T9.data(), T9.data(), 879.4, 1.1, f.data(), r.data(),
                                 message, sizeof message);
        status |= bdf_rates_sampled_many(q, flags, n, T9.data(), T9.data(), 879.4, 1.1, f.data(),
                                         r.data(), message, sizeof message);
    }
    status |= rate_pn_many(2, n, T9.data(), nullptr, 879.4, f1.data(), r1.data(), message,
                           sizeof message);
    status |= rate_pn_sampled_many(0.3, n, T9.data(), T9.data(), 879.4, f1.data(), r1.data(),
                                   message, sizeof message);
    status |=
        rate_pn_enu_many(3, 20, n, T9.data(), T9.data(), 0.0, f1.data(), message, sizeof message);
    status |= interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, n, t.data(), y.data(), message,
                                     sizeof message);
    // The refusals make their messages without the heap too.
    const bool refused =
        draw_deviates(0, 0, nullptr, message, sizeof message) == HOST_NULL_POINTER &&
        rate_pn_enu_many(9, 20, n, T9.data(), T9.data(), 0.0, f1.data(), message, sizeof message) ==
            90 &&
        interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, 1, &before_the_table, y.data(), message,
                               sizeof message) == 84;
    counting = false;

    free_cosmo_data();
    const long count = allocations.load();
    // The bits are a union of codes, not necessarily one code: 81 and 84 together would print as
    // 85.
    if (status != 0 || !refused) {
        std::fprintf(stderr, "a host function failed (status bits %d): %s", status, message);
        return 1;
    }
    if (count != 0) {
        std::fprintf(stderr, "the host functions allocated %ld times\n", count);
        return 1;
    }
    // The second number is the temperature looked up at the last time, 0.8.
    std::printf("no allocation in the host functions (%g, %g)\n", mean, y[n - 1]);
    return 0;
}
