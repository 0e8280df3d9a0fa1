// SPDX-License-Identifier: BSD-3-Clause
// The Monte Carlo freeze-out on the library's threads: every thread count
// and every split of the draws into calls give the same bits, which are
// those of the sampled run of each draw and the figures the tool has always
// printed.  Also built alone for the ThreadSanitizer stage.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bbnrates.h"
#include "standard_history.h"

namespace {

using bbn::test::standard_history;
using MonteCarlo = bbn::test::StandardHistory;

std::vector<double> monte_carlo(std::uint64_t seed, std::uint64_t first, int count,
                                double tau_n_sigma, int threads) {
    std::vector<double> Y_p(static_cast<std::size_t>(count), -1.0);
    char message[512];
    EXPECT_EQ(freezeout_monte_carlo(seed, first, count, FREEZEOUT_TAU_N, tau_n_sigma, threads,
                                    Y_p.data(), message, sizeof message),
              0)
        << message;
    return Y_p;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Draw i of a run is the sampled run at the deviates of draw first + i.
TEST_F(MonteCarlo, EachDrawIsTheSampledRunOfItsDeviates) {
    const std::uint64_t first = UINT64_MAX - 4;
    const std::vector<double> Y_p = monte_carlo(41, first, 5, 2.0, 2);
    for (int i = 0; i < 5; ++i) {
        double q[RATE_SLOTS], want = 0.0;
        ASSERT_EQ(draw_deviates(41, first + static_cast<std::uint64_t>(i), q, nullptr, 0), 0);
        ASSERT_EQ(
            freezeout_run_sampled(q, FREEZEOUT_TAU_N, 2.0, nullptr, nullptr, &want, nullptr, 0), 0);
        EXPECT_EQ(Y_p[static_cast<std::size_t>(i)], want) << i;
    }
}

// The mean and spread `bbnrates freezeout --samples 20 --seed 77` prints
// (tau_n = 878.4 s +- 0.5 s, the defaults).
TEST_F(MonteCarlo, TheToolsSeededFigures) {
    const std::vector<double> Y_p = monte_carlo(77, 0, 20, FREEZEOUT_TAU_N_SIGMA, 3);
    double mean = 0.0, deviation = 0.0;
    ASSERT_EQ(sample_statistics(20, Y_p.data(), &mean, &deviation, nullptr, nullptr, 0), 0);
    EXPECT_EQ(mean, 0.25109427055809397);
    EXPECT_EQ(deviation, 0.00016045680975831345);
}

// The old default figures stay reachable: 1000 draws of seed 7 at
// tau_n = 879.4 s +- 0.6 s on the standard history.
TEST_F(MonteCarlo, TheOldLifetimeGivesTheOldMean) {
    std::vector<double> Y_p(1000);
    ASSERT_EQ(freezeout_monte_carlo(7, 0, 1000, 879.4, 0.6, 0, Y_p.data(), nullptr, 0), 0);
    double mean = 0.0;
    ASSERT_EQ(sample_statistics(1000, Y_p.data(), &mean, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(mean, 0.25124974671083633);
}

TEST_F(MonteCarlo, SameBitsForEveryThreadCountAndSplit) {
    constexpr int count = 61;  // no multiple of the workers' chunks
    const std::vector<double> one = monte_carlo(2024, 10, count, 1.5, 1);
    for (int threads : {2, 3, 7, 0, 64}) {
        EXPECT_TRUE(same_bits(monte_carlo(2024, 10, count, 1.5, threads), one)) << threads;
    }
    for (const std::vector<int> &split :
         {std::vector<int>{1, 60}, std::vector<int>{13, 17, 31}, std::vector<int>{5, 0, 55, 1}}) {
        std::vector<double> joined;
        std::uint64_t first = 10;
        for (int part : split) {
            const std::vector<double> piece = monte_carlo(2024, first, part, 1.5, 3);
            joined.insert(joined.end(), piece.begin(), piece.end());
            first += static_cast<std::uint64_t>(part);
        }
        EXPECT_TRUE(same_bits(joined, one)) << split.size() << " calls";
    }
}

// The threads of the process now, from /proc/self/task.
int threads_of_process() {
    int n = 0;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(tasks)) n += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return n;
}

// A run works on the threads asked for, or with 0 on one per processor: the
// caller's and those the library starts for it (one more, were the caller
// only to wait).
TEST_F(MonteCarlo, RunsOnTheThreadsAskedFor) {
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // (a thread of the default's many may start only once the work is done
    // on a loaded machine: of those, one started is enough; the counts keep
    // each run some tens of milliseconds long, so that the watcher sees it)
    const struct {
        int threads, count, workers, least_started;
    } cases[] = {{4, 4000, 4, 3},
                 {0, 20000, std::min(processors, HOST_MAX_THREADS), processors > 1}};
    for (const auto &c : cases) {
        const int before = threads_of_process();
        std::atomic<bool> done{false};
        std::atomic<int> most{0};
        std::thread watcher([&] {
            while (!done) {
                most = std::max(most.load(), threads_of_process());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        monte_carlo(7, 0, c.count, 0.6, c.threads);
        done = true;
        watcher.join();
        const int started = most - before - 1;  // the watcher is one
        EXPECT_GE(started, c.least_started) << c.threads << " threads, " << c.count << " draws";
        EXPECT_LE(started, c.workers) << c.threads << " threads, " << c.count << " draws";
    }
}

// Runs started from several host threads at once, each on threads of its
// own, share only the read-only table.
TEST_F(MonteCarlo, ConcurrentRunsFromSeveralHostThreads) {
    const std::vector<double> want = monte_carlo(9, 0, 24, 1.0, 1);
    std::vector<std::vector<double>> got(4);
    std::vector<std::thread> hosts;
    for (int h = 0; h < 4; ++h) {
        hosts.emplace_back(
            [&got, h] { got[static_cast<std::size_t>(h)] = monte_carlo(9, 0, 24, 1.0, h + 1); });
    }
    for (std::thread &host : hosts) host.join();
    for (const std::vector<double> &Y_p : got) EXPECT_TRUE(same_bits(Y_p, want));
}

// A lifetime so short that the rates of some draws overflow (X_n comes out
// as no number) while those of their neighbours do not: every split of the
// draws fails with the status and message of the lowest failing draw, and
// the draws before it hold their sampled runs.
TEST_F(MonteCarlo, FailureOfOneDrawAmongRunsThatSucceed) {
    constexpr std::uint64_t seed = 5;
    constexpr double tau_n = 2.4e-301, tau_n_sigma = 2.4e-302;
    std::vector<double> want(64, -1.0);
    std::vector<int> status(64, 0);
    std::string failure;
    for (int i = 0; i < 64; ++i) {
        double q[RATE_SLOTS];
        char message[512];
        ASSERT_EQ(draw_deviates(seed, static_cast<std::uint64_t>(i), q, nullptr, 0), 0);
        status[i] = freezeout_run_sampled(q, tau_n, tau_n_sigma, nullptr, nullptr, &want[i],
                                          message, sizeof message);
        if (status[i] != 0 && failure.empty()) failure = message;
    }
    const int lowest = static_cast<int>(std::find(status.begin(), status.end(), HOST_BAD_ARGUMENT) -
                                        status.begin());
    // the fixture: one failing draw in the middle, runs that succeed around it
    ASSERT_GT(lowest, 8);
    ASSERT_LT(lowest, 56);
    ASSERT_TRUE(std::all_of(status.begin(), status.end(),
                            [](int code) { return code == 0 || code == HOST_BAD_ARGUMENT; }));
    ASSERT_EQ(status[lowest + 1], 0);
    const std::string sampled = "freezeout_run_sampled";
    failure.replace(failure.find(sampled), sampled.size(), "freezeout_monte_carlo");

    const struct {
        int first, count, threads;
    } cases[] = {{0, 64, 1}, {0, 64, 3}, {lowest - 3, 8, 1}, {lowest, 1, 1}, {lowest - 1, 2, 2}};
    for (const auto &c : cases) {
        std::vector<double> Y_p(static_cast<std::size_t>(c.count), -1.0);
        char message[512];
        EXPECT_EQ(
            freezeout_monte_carlo(seed, static_cast<std::uint64_t>(c.first), c.count, tau_n,
                                  tau_n_sigma, c.threads, Y_p.data(), message, sizeof message),
            HOST_BAD_ARGUMENT)
            << c.first;
        EXPECT_EQ(message, failure) << c.first;
        for (int i = c.first; i < lowest; ++i) {
            EXPECT_EQ(Y_p[static_cast<std::size_t>(i - c.first)], want[i]) << c.first << " " << i;
        }
    }
}

// A table that fails every draw: the status and message of the first, on
// any number of threads.
TEST(MonteCarloTable, FailureOfTheLowestDraw) {
    char message[512];
    const std::string four_rows = BBNRATES_TEST_DATA "/cosmo_four_rows.dat";
    ASSERT_EQ(load_cosmo_data_checked(four_rows.c_str(), message, sizeof message), 0);
    for (int threads : {1, 2, 7}) {
        std::vector<double> Y_p(30);
        EXPECT_EQ(freezeout_monte_carlo(1, 0, 30, 879.4, 0.0, threads, Y_p.data(), message,
                                        sizeof message),
                  85);
        EXPECT_STREQ(message, "ERROR  : Could not find i such that x is between x[i] and x[i+1]\n");
    }
    free_cosmo_data();
}

}  // namespace
