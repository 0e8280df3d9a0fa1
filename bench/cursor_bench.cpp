// SPDX-License-Identifier: BSD-3-Clause
// Benchmarks of the table lookups in tables of 10^4 and 10^6 rows: through a
// cursor, on the walk an integrator makes (times in order, each step a half
// row, by time and by temperature, forwards and backwards), beside the
// stateless lookups of the same walk, of a coarse sweep (4096 steps through
// the whole table) and of scattered times, where the search waits on memory.
// After the benchmarks a table of per-call times is measured in paired runs,
// with its targets.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBBNRATES_TESTS=OFF
//     -DBBNRATES_BENCHMARKS=ON, then cmake --build build-bench --target cursor_bench
//   build-bench/bench/cursor_bench [--benchmark_filter=cursor] [--no-ratios]
//     [--paired=A.so,B.so]  (bench/library.h; no table then)
//
// The tables are written to $TMPDIR (or the system's temporary folder) and
// removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library.h"
#include "lookup_tables.h"

namespace {

using bench::lib;

constexpr long small_rows = 10000;
constexpr long large_rows = 1000000;

// The two tables, written once and removed at exit; one of them loaded at
// a time (a cursor's shortcut needs the table the loader loaded last).
class Tables {
  public:
    static Tables &get() {
        static Tables tables;
        return tables;
    }
    ~Tables() {
        for (const bench::Library &each : bench::libraries()) {
            if (each.loaded()) each.free_cosmo_data();
        }
        std::remove(small_.c_str());
        std::remove(large_.c_str());
    }
    // In the current library, whose own table it is.
    void load(long rows) {
        long &loaded = loaded_[&lib()];
        if (lib().loaded() && loaded == rows) return;
        lib().free_cosmo_data();
        lib().load_cosmo_data((rows == small_rows ? small_ : large_).c_str());
        loaded = rows;
    }

  private:
    Tables() : small_(bench::write_table(small_rows)), large_(bench::write_table(large_rows)) {}
    std::string small_, large_;
    std::map<const bench::Library *, long> loaded_;  // rows of each library's table
};

enum class By { time, temperature };

// Lookups from one end of a column to the other, `per_row` of them between
// two rows (the table is log-spaced, so a constant factor per step), then
// from the start again.
class Walk {
  public:
    Walk(By by, bool backwards, double per_row) {
        const int column = by == By::time ? COL_TIME : COL_TEMPERATURE;
        double from = lib().table()[column][0], to = lib().table()[column][lib().rows() - 1];
        if (backwards) std::swap(from, to);
        factor_ = std::pow(to / from, 1.0 / (per_row * (lib().rows() - 1)));
        start_ = from * std::sqrt(factor_);
        stop_ = to;
        x_ = start_;
    }
    double next() {
        const double x = x_;
        x_ *= factor_;
        if ((factor_ > 1.0) == (x_ >= stop_)) x_ = start_;
        return x;
    }

  private:
    double factor_, start_, stop_, x_;
};

// One lookup per call.
using Work = std::function<void()>;

// The cursors of the works made, zeroed when their table is loaded anew (a
// cursor of an earlier load is stale).
std::vector<std::shared_ptr<cosmo_cursor>> &cursors() {
    static std::vector<std::shared_ptr<cosmo_cursor>> all;
    return all;
}
std::shared_ptr<cosmo_cursor> new_cursor() {
    cursors().push_back(std::make_shared<cosmo_cursor>());
    return cursors().back();
}
void reset_cursors() {
    for (auto &c : cursors()) *c = cosmo_cursor{};
}

Work walk_work(By by, bool backwards, bool with_cursor) {
    auto walk = std::make_shared<Walk>(by, backwards, 2.0);
    auto cursor = new_cursor();
    if (by == By::time) {
        if (with_cursor)
            return [=] {
                benchmark::DoNotOptimize(lib().bdf_temperature_cursor(cursor.get(), walk->next()));
            };
        return [=] { benchmark::DoNotOptimize(lib().bdf_temperature(walk->next())); };
    }
    if (with_cursor)
        return [=] { benchmark::DoNotOptimize(lib().bdf_time_cursor(cursor.get(), walk->next())); };
    return [=] { benchmark::DoNotOptimize(lib().bdf_time(walk->next())); };
}

Work sweep_work(bool scattered, bool with_cursor) {
    auto times = std::make_shared<std::vector<double>>(bench::lookup_times(scattered));
    auto i = std::make_shared<std::size_t>(0);
    auto cursor = new_cursor();
    return [=] {
        const double t = (*times)[*i];
        benchmark::DoNotOptimize(with_cursor ? lib().bdf_temperature_cursor(cursor.get(), t)
                                             : lib().bdf_temperature(t));
        *i = (*i + 1) & 4095;
    };
}

// The array form over 256 points of the walk, per point, against the loop
// of stateless checked lookups it replaces.
Work array_work(bool array_form) {
    auto walk = std::make_shared<Walk>(By::time, false, 2.0);
    auto x = std::make_shared<std::vector<double>>(256);
    auto y = std::make_shared<std::vector<double>>(256);
    return [=] {
        for (double &v : *x) v = walk->next();
        if (array_form) {
            lib().interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, 256, x->data(), y->data(),
                                         nullptr, 0);
        } else {
            for (int k = 0; k < 256; ++k) {
                lib().interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, (*x)[k], &(*y)[k],
                                                nullptr, 0);
            }
        }
        benchmark::DoNotOptimize(y->data());
    };
}

// ---- Google Benchmark ---------------------------------------------------------

void BM_lookup(benchmark::State &state, long rows, std::function<Work()> make) {
    Tables::get().load(rows);
    const Work work = make();
    for (auto _ : state) work();
}

// The lookups measured, each a benchmark (where it has a name) and a row of
// the paired table.
struct Row {
    const char *benchmark;  // nullptr: a row of the table alone
    std::string what;
    std::function<Work()> make;
    double calls_per_work;  // lookups in one call of the work
    double ns_target;       // 0: none
    double ratio_target;    // 0: none
};

const std::vector<Row> &lookup_rows() {
    static const std::vector<Row> rows = {
        {"cursor/walk_by_time", "bdf_temperature_cursor, walk by time",
         [] { return walk_work(By::time, false, true); }, 1, 60, 1.2},
        {"cursor/walk_by_time_backwards", "bdf_temperature_cursor, walk by time backwards",
         [] { return walk_work(By::time, true, true); }, 1, 60, 1.2},
        {"cursor/walk_by_temperature", "bdf_time_cursor, walk by temperature",
         [] { return walk_work(By::temperature, false, true); }, 1, 60, 1.2},
        {"cursor/walk_by_temperature_backwards", "bdf_time_cursor, walk by temperature backwards",
         [] { return walk_work(By::temperature, true, true); }, 1, 60, 1.2},
        {"stateless/walk_by_time", "bdf_temperature, walk by time",
         [] { return walk_work(By::time, false, false); }, 1, 0, 0},
        {"stateless/walk_by_temperature", "bdf_time, walk by temperature",
         [] { return walk_work(By::temperature, false, false); }, 1, 0, 0},
        {"cursor/sweep4096", "bdf_temperature_cursor, 4096-step sweep",
         [] { return sweep_work(false, true); }, 1, 0, 0},
        {"stateless/sweep4096", "bdf_temperature, 4096-step sweep",
         [] { return sweep_work(false, false); }, 1, 0, 0},
        {"cursor/scattered", "bdf_temperature_cursor, scattered times",
         [] { return sweep_work(true, true); }, 1, 0, 0},
        {"stateless/scattered", "bdf_temperature, scattered times",
         [] { return sweep_work(true, false); }, 1, 0, 0},
        {nullptr, "interp_cosmo_data_many, walk by time, per point",
         [] { return array_work(true); }, 256, 0, 0},
        {nullptr, "interp_cosmo_data_checked loop, walk, per point",
         [] { return array_work(false); }, 256, 0, 0},
    };
    return rows;
}

void register_all() {
    // All of one table, then all of the other: each load happens once.
    for (long rows : {small_rows, large_rows}) {
        for (const Row &row : lookup_rows()) {
            if (!row.benchmark) continue;
            bench::add(std::string(row.benchmark) + "/rows:" + std::to_string(rows), BM_lookup,
                       rows, row.make);
        }
    }
}

// ---- the paired table ---------------------------------------------------------
//
// The tables take turns, each loaded anew for its turn; in a turn every
// work runs for about 1 ms (after a quarter of that to warm up), in an
// order reversed every other turn, and each work's fastest turn counts.  Turns keep
// a drifting machine's speed out of the comparison of the two sizes.

using Clock = std::chrono::steady_clock;

double ns_per_call(const Work &work, long calls) {
    const auto start = Clock::now();
    for (long k = 0; k < calls; ++k) work();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(calls);
}

void print_table(int turns) {
    const std::vector<Row> &rows = lookup_rows();
    const long sizes[] = {small_rows, large_rows};
    const std::size_t n = rows.size();
    std::vector<std::vector<Work>> works(2);
    std::vector<std::vector<long>> calls(2, std::vector<long>(n));
    std::vector<std::vector<double>> best(2, std::vector<double>(n, 1e300));
    for (int s = 0; s < 2; ++s) {
        Tables::get().load(sizes[s]);
        for (std::size_t k = 0; k < n; ++k) {
            works[s].push_back(rows[k].make());
            long c = 1;
            while (ns_per_call(works[s][k], c) * static_cast<double>(c) < 1e6 && c < (1L << 24))
                c *= 2;
            calls[s][k] = c;
        }
    }
    for (int turn = 0; turn < turns; ++turn) {
        for (int s = 0; s < 2; ++s) {
            Tables::get().load(s == 0 ? small_rows : large_rows);
            // A work made on an earlier load of the same file walks it alike,
            // with its cursor started anew.
            reset_cursors();
            // Every other turn runs the works in reverse order: works that
            // read the same rows (the sweeps with and without a cursor) then
            // each get turns that follow the other, and a quarter round
            // first, untimed, brings each work's own rows into the caches.
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t k = turn % 2 == 0 ? j : n - 1 - j;
                ns_per_call(works[s][k], calls[s][k] / 4);
                const double ns = ns_per_call(works[s][k], calls[s][k]) / rows[k].calls_per_work;
                best[s][k] = std::min(best[s][k], ns);
            }
            lib().free_cosmo_data();
        }
    }
    std::printf("\n%-50s %9s %9s %9s   %s\n", "ns per lookup (paired turns, fastest)", "1e4 rows",
                "1e6 rows", "1e6/1e4", "targets");
    for (std::size_t k = 0; k < n; ++k) {
        const double ratio = best[1][k] / best[0][k];
        std::string targets;
        bool missed = false;
        if (rows[k].ns_target > 0) {
            targets = "<= " + std::to_string(static_cast<int>(rows[k].ns_target)) + " ns";
            missed = best[0][k] > rows[k].ns_target || best[1][k] > rows[k].ns_target;
        }
        if (rows[k].ratio_target > 0) {
            char text[32];
            std::snprintf(text, sizeof text, ", <= %.1f", rows[k].ratio_target);
            targets += text;
            missed = missed || ratio > rows[k].ratio_target;
        }
        std::printf("%-50s %9.1f %9.1f %9.3f   %s%s\n", rows[k].what.c_str(), best[0][k],
                    best[1][k], ratio, targets.c_str(), missed ? "  (missed)" : "");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    // --no-ratios skips the paired table; --turns=N sets its turns (10).
    bool table = true;
    int turns = 10;
    std::vector<char *> args;
    for (int k = 0; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--no-ratios") {
            table = false;
        } else if (arg.rfind("--turns=", 0) == 0) {
            turns = std::max(1, std::atoi(arg.c_str() + 8));
        } else {
            args.push_back(argv[k]);
        }
    }
    int count = static_cast<int>(args.size());
    bench::open_libraries(count, args.data());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    if (table && !bench::paired()) print_table(turns);
    benchmark::Shutdown();
    return 0;
}
