// SPDX-License-Identifier: BSD-3-Clause
// Benchmarks of the host functions (bbnrates/host.h): the Monte Carlo
// freeze-out on one thread and on every processor, over 10^4 draws, and the
// array forms beside a C loop of the scalar calls they replace, over 10^5
// points.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBBNRATES_TESTS=OFF
//     -DBBNRATES_BENCHMARKS=ON, then cmake --build build-bench --target host_bench
//   build-bench/bench/host_bench [--benchmark_filter=monte_carlo] [--paired=A.so,B.so]
//
// The table is the bundled standard history (BBNRATES_DATA_DIR overrides
// its folder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library.h"

namespace {

using bench::lib;

constexpr int draws = 10000;
constexpr int points = 100000;
constexpr double tau_n = 879.4;

// An empty BBNRATES_DATA_DIR counts as unset, so the file name is never appended to an empty
// folder, which would point at the root directory.
std::string table_path() {
    const char *folder = std::getenv("BBNRATES_DATA_DIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : BBNRATES_SOURCE_DATA_DIR) +
           "/standard_history.txt";
}

// Loads into the current library, whose own flag is tested, so in a paired run each copy reads the
// file once and later benchmarks find it loaded. A nonzero return from the loader is a failure:
// its message goes to stderr and the caller skips its benchmark.
bool load_table() {
    if (lib().loaded()) return true;
    char message[1024];
    if (lib().load_cosmo_data_checked(table_path().c_str(), message, sizeof message) == 0)
        return true;
    std::fputs(message, stderr);
    return false;
}

// T9 log-spaced from 0.01 to 100, and the times of the table's span.
const std::vector<double> &temperatures() {
    // Built on the first call and shared by every later benchmark, so a loop and its array form
    // see identical input.
    static const std::vector<double> t = [] {
        std::vector<double> v(points);
        // The .0 makes the division floating-point; with integers every exponent but the last
        // would be 0. Here i = 0 gives 0.01 and i = 99999 gives 0.01 * 1e4 = 100.
        for (int i = 0; i < points; ++i) v[i] = 0.01 * std::pow(1e4, i / (points - 1.0));
        return v;
    }();
    return t;
}

// Needs a loaded table, so callers run load_table() first. The points are taken once, from the
// library current at the first call, and in a paired run the other library is timed on the same
// ones.
const std::vector<double> &times() {
    static const std::vector<double> t = [] {
        std::vector<double> v(points);
        const double first = lib().table()[COL_TIME][0],
                     last = lib().table()[COL_TIME][lib().rows() - 1];
        // The exponent runs from 0, the first row's time itself, to 99999/100001, about 0.99998,
        // so the last point stays just inside the table and rounding in pow cannot carry it past
        // the last row.
        for (int i = 0; i < points; ++i) v[i] = first * std::pow(last / first, i / (points + 1.0));
        return v;
    }();
    return t;
}

// The argument of the benchmark is the thread count, the only input that differs between its runs;
// the draws and all other parameters stay fixed, so their times compare directly.
void monte_carlo(benchmark::State &state) {
    if (!load_table()) return state.SkipWithError("no table");
    const int threads = static_cast<int>(state.range(0));
    std::vector<double> Y_p(draws);
    for (auto _ : state) {
        if (lib().freezeout_monte_carlo(2024, 0, draws, tau_n, 1.0, threads, Y_p.data(), nullptr,
                                        0) != 0) {
            // SkipWithError does not leave the timing loop by itself, hence the return.
            return state.SkipWithError("the Monte Carlo failed");
        }
        benchmark::DoNotOptimize(Y_p.data());
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * draws);
}

// hardware_concurrency() may return 0 when the count is unknown; one thread is then used.
int processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

// ---- array forms against their C loops --------------------------------------

void rate_pn_loop(benchmark::State &state) {
    // Fetched before the timing loop, so building the points is not measured; the result vectors
    // are allocated outside it for the same reason.
    const std::vector<double> &T9 = temperatures();
    std::vector<double> f1(points), r1(points);
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            // The scalar call fills arrays of RATE_SLOTS, of which only slot 1 is kept, giving one
            // forward and one reverse value per point as in rate_pn_array.
            double f[RATE_SLOTS], r[RATE_SLOTS];
            lib().rate_pn(0, f, r, T9[i], T9[i], tau_n);
            f1[i] = f[1];
            r1[i] = r[1];
        }
        benchmark::DoNotOptimize(f1.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void rate_pn_array(benchmark::State &state) {
    const std::vector<double> &T9 = temperatures();
    std::vector<double> f1(points), r1(points);
    for (auto _ : state) {
        lib().rate_pn_many(0, points, T9.data(), T9.data(), tau_n, f1.data(), r1.data(), nullptr,
                           0);
        benchmark::DoNotOptimize(f1.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void bdf_rates_loop(benchmark::State &state) {
    const std::vector<double> &T9 = temperatures();
    // Point i owns the RATE_SLOTS entries from i * RATE_SLOTS on, in f and in r alike. The
    // products are formed in size_t so that they cannot overflow an int.
    std::vector<double> f(static_cast<std::size_t>(points) * RATE_SLOTS), r(f.size());
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            lib().bdf_rates(0, 0, &f[static_cast<std::size_t>(i) * RATE_SLOTS],
                            &r[static_cast<std::size_t>(i) * RATE_SLOTS], T9[i], T9[i], tau_n, 1.0);
        }
        benchmark::DoNotOptimize(f.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void bdf_rates_array(benchmark::State &state) {
    const std::vector<double> &T9 = temperatures();
    // The same size as in bdf_rates_loop, but filled by a single call per iteration; r takes its
    // size from f and so must be declared after it.
    std::vector<double> f(static_cast<std::size_t>(points) * RATE_SLOTS), r(f.size());
    for (auto _ : state) {
        lib().bdf_rates_many(0, 0, points, T9.data(), T9.data(), tau_n, 1.0, f.data(), r.data(),
                             nullptr, 0);
        benchmark::DoNotOptimize(f.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void rate_pn_enu_loop(benchmark::State &state) {
    const std::vector<double> &T9 = temperatures();
    std::vector<double> result(points);
    for (auto _ : state) {
        // The leading arguments and the final 0.0 match those of rate_pn_enu_array, so the two
        // differ only in how the points are passed.
        for (int i = 0; i < points; ++i) result[i] = lib().rate_pn_enu(1, 100, T9[i], T9[i], 0.0);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void rate_pn_enu_array(benchmark::State &state) {
    const std::vector<double> &T9 = temperatures();
    std::vector<double> result(points);
    for (auto _ : state) {
        lib().rate_pn_enu_many(1, 100, points, T9.data(), T9.data(), 0.0, result.data(), nullptr,
                               0);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void temperature_loop(benchmark::State &state) {
    // The load comes before times(), which reads the table's first and last rows, and before the
    // timing loop, so reading the file is not counted.
    if (!load_table()) return state.SkipWithError("no table");
    const std::vector<double> &t = times();
    std::vector<double> T(points);
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) T[i] = lib().bdf_temperature(t[i]);
        benchmark::DoNotOptimize(T.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void temperature_array(benchmark::State &state) {
    if (!load_table()) return state.SkipWithError("no table");
    const std::vector<double> &t = times();
    std::vector<double> T(points);
    for (auto _ : state) {
        // Looks up the same column pair as bdf_temperature does in the loop above, time to
        // temperature, for all points in one call.
        lib().interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, points, t.data(), T.data(), nullptr,
                                     0);
        benchmark::DoNotOptimize(T.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

}  // namespace

int main(int argc, char **argv) {
    // Must come first: it strips --paired, which Google Benchmark would reject as unrecognized,
    // and bench::add registers one benchmark for each library already open.
    bench::open_libraries(argc, argv);
    bench::add("monte_carlo", monte_carlo).each([](auto *b) {
        // Wall time is used because the work is spread over threads, and the main thread's CPU
        // time would miss the others' share. With one processor both arguments are 1.
        b->Arg(1)->Arg(processors())->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    });
    const std::pair<const char *, void (*)(benchmark::State &)> in_ms[] = {
        {"rate_pn_loop", rate_pn_loop},         {"rate_pn_array", rate_pn_array},
        {"bdf_rates_loop", bdf_rates_loop},     {"bdf_rates_array", bdf_rates_array},
        {"rate_pn_enu_loop", rate_pn_enu_loop}, {"rate_pn_enu_array", rate_pn_enu_array},
        {"temperature_loop", temperature_loop}, {"temperature_array", temperature_array},
    };
    // Each loop is registered just before its array form, so by default the two are reported next
    // to each other.
    for (const auto &[name, fn] : in_ms) {
        bench::add(name, fn).each([](auto *b) { b->Unit(benchmark::kMillisecond); });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
