// SPDX-License-Identifier: BSD-3-Clause
// Threads looking up in one table, each through a cursor of its own, in
// orders of their own: every value is the one a single thread gets without
// a cursor, bit for bit.  Built on its own as well, for ThreadSanitizer.
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"

namespace {

constexpr int threads = 8;

TEST(CursorThreads, ConcurrentCursorLookupsMatchOneThreadWithoutACursor) {
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(BBNRATES_TEST_DATA "/../../data/standard_history.txt",
                                      message, sizeof message),
              0)
        << message;
    const double *times = cosmo_data[COL_TIME], *temperatures = cosmo_data[COL_TEMPERATURE];
    // Each row's value and the midpoint after it, by time and by temperature.
    std::vector<double> t, T;
    for (int i = 0; i + 1 < COSMO_ROWS; ++i) {
        t.insert(t.end(), {times[i], 0.5 * (times[i] + times[i + 1])});
        T.insert(T.end(), {temperatures[i], 0.5 * (temperatures[i] + temperatures[i + 1])});
    }
    const std::size_t n = t.size();
    std::vector<double> want(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        want[k] = bdf_temperature(t[k]);
        want[n + k] = bdf_time(T[k]);
    }
    // Thread j walks forwards from a place of its own (odd threads
    // backwards), both columns through one cursor.
    std::vector<std::vector<double>> got(threads, std::vector<double>(2 * n));
    auto walk = [&](int j) {
        cosmo_cursor cursor{};
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t start = static_cast<std::size_t>(j) * n / threads;
            const std::size_t k = j % 2 == 0 ? (start + step) % n : (start + n - step) % n;
            got[j][k] = bdf_temperature_cursor(&cursor, t[k]);
            got[j][n + k] = bdf_time_cursor(&cursor, T[k]);
        }
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < threads; ++j) pool.emplace_back(walk, j);
    for (auto &thread : pool) thread.join();
    for (int j = 0; j < threads; ++j) {
        EXPECT_EQ(std::memcmp(got[j].data(), want.data(), want.size() * sizeof(double)), 0)
            << "thread " << j;
    }
    free_cosmo_data();
}

}  // namespace
