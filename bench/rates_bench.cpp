// SPDX-License-Identifier: BSD-3-Clause
// Benchmarks of the hot entry points, beside the floors they are measured
// against: as many independent exponentials as their formulas evaluate, with
// arguments of the same magnitudes, as calls of the C library's exp (the
// "exp floor" of the targets) and of the library's own, faster exp (the
// "own-exp floor", shown for information).  After the benchmarks a table of
// the ratios that matter is measured and printed, with its targets.
//
//   bench/run                  builds with -DBBNRATES_BENCHMARKS=ON and runs this
//   bench/run --benchmark_filter=rate_all   any Google Benchmark option
//   bench/run --no-ratios      the benchmarks alone
//   bench/compare OLD.so       each benchmark on another build and on this
//                              one in one process (bench/library.h)
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/exp_copies.h"
#include "internal/probes.h"
#include "library.h"
#include "lookup_tables.h"
#include "math/exp.h"
#include "math/log.h"
#include "nuclear/fits.h"
#include "weak/weak.h"

namespace {

using bench::lib;

constexpr double tau_n = 879.4;
const double temperatures[] = {0.01, 0.1, 1.0, 5.0};
const char *const variant_names[] = {"central", "high", "low"};

// A log sweep of T9 from 0.001 to 100.
const std::vector<double> &sweep() {
    static const std::vector<double> t = [] {
        std::vector<double> v(64);
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i] = 0.001 * std::pow(1e5, static_cast<double>(i) / 63.0);
        }
        return v;
    }();
    return t;
}

std::string t9_label(double T9) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "T9:%g", T9);
    return buf;
}

// ---- rate functions ------------------------------------------------------

void BM_bdf_rates(benchmark::State &state, int flags, double scale) {
    double f[RATE_SLOTS], r[RATE_SLOTS];
    const std::vector<double> &t = sweep();
    std::size_t i = 0;
    for (auto _ : state) {
        lib().bdf_rates(0, flags, f, r, t[i], t[i], tau_n, scale);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(r);
        i = i + 1 == t.size() ? 0 : i + 1;
    }
}

void BM_rate_all(benchmark::State &state, int variant, double T9) {
    double f[RATE_SLOTS];
    for (auto _ : state) {
        benchmark::DoNotOptimize(T9);
        lib().rate_all(variant, f, T9);
        benchmark::DoNotOptimize(f);
    }
}

void BM_rate_all_sweep(benchmark::State &state, int variant) {
    double f[RATE_SLOTS];
    const std::vector<double> &t = sweep();
    std::size_t i = 0;
    for (auto _ : state) {
        lib().rate_all(variant, f, t[i]);
        benchmark::DoNotOptimize(f);
        i = i + 1 == t.size() ? 0 : i + 1;
    }
}

// The first n temperatures of the sweep in one call (all 64 by default); the
// time per temperature is the time per iteration over n.
void BM_rate_all_many(benchmark::State &state, int variant, int n) {
    const std::vector<double> &t = sweep();
    std::vector<double> f(t.size() * RATE_SLOTS);
    for (auto _ : state) {
        lib().rate_all_many(variant, n, t.data(), f.data());
        benchmark::DoNotOptimize(f.data());
    }
    state.counters["per_T9"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_rate_all_sampled(benchmark::State &state) {
    std::vector<double> q(RATE_SLOTS);
    for (int s = 0; s < RATE_SLOTS; ++s) q[s] = std::sin(1.7 * s);
    double f[RATE_SLOTS];
    const std::vector<double> &t = sweep();
    std::size_t i = 0;
    for (auto _ : state) {
        lib().rate_all_sampled(q.data(), f, t[i]);
        benchmark::DoNotOptimize(f);
        i = i + 1 == t.size() ? 0 : i + 1;
    }
}

void BM_rate_pn(benchmark::State &state) {
    double f[RATE_SLOTS], r[RATE_SLOTS];
    const std::vector<double> &t = sweep();
    std::size_t i = 0;
    for (auto _ : state) {
        lib().rate_pn(0, f, r, t[i], t[i], tau_n);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(r);
        i = i + 1 == t.size() ? 0 : i + 1;
    }
}

void BM_rate_pn_enu(benchmark::State &state, int points) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib().rate_pn_enu(1, points, 1.0, 1.0, 0.0));
    }
}

void BM_rate_weak(benchmark::State &state) {
    double v[RATE_SLOTS];
    for (auto _ : state) {
        lib().rate_weak(1, v);
        benchmark::DoNotOptimize(v);
    }
}

// ---- exponential floors --------------------------------------------------

// Arguments of the magnitudes the fits use: -B·T9^(-1/3) of the Gamow
// factors and -E/T9 of the resonances, alternately, with constants spread
// over the range the fits hold.
std::vector<double> fit_like_arguments(double T9) {
    static const double B[] = {1.29, 3.87, 7.43, 10.26, 12.1, 15.2, 19.5, 27.99, 35.6};
    static const double E[] = {0.22, 1.67, 2.39, 3.45, 4.9, 7.9, 12.7, 24.8, 37.9};
    const bbn::probes::TapeCalls calls =
        bbn::probes::isa_probe_base::probes
            .calls(bbn::nuclear::Evaluated::fits, bbn::nuclear::Sides::none, 1, &T9)
            .recorded;
    const int n = calls.exps + calls.late_exps;
    std::vector<double> x(n);
    for (int k = 0; k < n; ++k) {
        x[k] = k % 2 ? -E[(k / 2) % 9] / T9 : -B[(k / 2) % 9] / std::cbrt(T9);
    }
    return x;
}

// v, hidden from the optimiser without a trip through memory.
inline double opaque(double v) {
    asm volatile("" : "+x"(v));
    return v;
}

// The floors come in two kinds: calls of the C library's exp (the targets
// are stated against these), and of the library's own exp, which the rate
// functions use and which is faster.
enum class Exp { c_library, own };

template <Exp kind>
double sum_of_exps(const std::vector<double> &x) {
    double s = 0.0;
    for (double v : x) s += kind == Exp::own ? bbn::exp(opaque(v)) : std::exp(opaque(v));
    return s;
}

template <Exp kind>
void BM_exp_floor(benchmark::State &state, double T9) {
    const std::vector<double> x = fit_like_arguments(T9);
    state.counters["exps"] = static_cast<double>(x.size());
    for (auto _ : state) benchmark::DoNotOptimize(sum_of_exps<kind>(x));
}

template <Exp kind>
void BM_exp_floor_sweep(benchmark::State &state) {
    std::vector<std::vector<double>> args;
    for (double T9 : sweep()) args.push_back(fit_like_arguments(T9));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_of_exps<kind>(args[i]));
        i = i + 1 == args.size() ? 0 : i + 1;
    }
}

// The same arguments (repeated up to a whole number of lanes) through each
// copy's exp at its own width, into an array: the cost of an exp where the
// rate code evaluates them together.
void BM_exp_each(benchmark::State &state, const bbn::exp_copies::ExpCopy *copy, double T9) {
    std::vector<double> x = fit_like_arguments(T9);
    const std::size_t n = x.size();
    while (x.size() % copy->lanes != 0) x.push_back(x[x.size() - n]);
    std::vector<double> y(x.size());
    const int m = static_cast<int>(x.size());
    for (auto _ : state) {
        copy->exp_each(x.data(), y.data(), m);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["exps"] = m;
    state.counters["ns_per_exp"] = benchmark::Counter(
        m, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// rate_pn_enu's three exponentials per point, -E/θ, -η and -(Q-E)/θν, at
// T9 = Tnu9 = 1 over its grid (process 1).
std::vector<double> enu_arguments(int points) {
    using namespace bbn::weak;
    const double theta = boltzmann_per_t9 / electron_mass;
    const double M = std::fmax(points * theta, std::fabs(points * theta + q_limit));
    const double h = (M - 1.0) / points;
    std::vector<double> x;
    for (int i = 1; i <= points; ++i) {
        const double E = 1.0 + i * h, p = std::sqrt(E * E - 1.0);
        x.insert(x.end(), {-E / theta, -coulomb / (p / E), -(q_np - E) / theta});
    }
    return x;
}

template <Exp kind>
void BM_enu_floor(benchmark::State &state, int points) {
    const std::vector<double> x = enu_arguments(points);
    for (auto _ : state) benchmark::DoNotOptimize(sum_of_exps<kind>(x));
}

// ---- logarithm floors ----------------------------------------------------

// The logarithms the fits take over the sweep: ln T9 and ln t9_eff(T9) of
// slots 38 and 40, T9/(1 + k·T9) with k = 0.128 and 0.115.
std::vector<double> fit_log_arguments() {
    std::vector<double> x;
    for (double T9 : sweep())
        x.insert(x.end(), {T9, T9 / (1.0 + 0.128 * T9), T9 / (1.0 + 0.115 * T9)});
    return x;
}

// The C library's log and the library's own, correctly rounded one, called
// one argument at a time (the scalar form the one-temperature rate code
// runs).
template <Exp kind>
double sum_of_logs(const std::vector<double> &x) {
    double s = 0.0;
    for (double v : x) s += kind == Exp::own ? bbn::log(opaque(v)) : std::log(opaque(v));
    return s;
}

template <Exp kind>
void BM_log_floor(benchmark::State &state) {
    const std::vector<double> x = fit_log_arguments();
    state.counters["logs"] = static_cast<double>(x.size());
    for (auto _ : state) benchmark::DoNotOptimize(sum_of_logs<kind>(x));
}

// ---- thermal-history table -----------------------------------------------

void BM_bdf_temperature(benchmark::State &state, long rows, bool scattered) {
    const std::string file = bench::write_table(rows);
    lib().bdf_load_cosmo(file.c_str());
    const std::vector<double> times = bench::lookup_times(scattered);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib().bdf_temperature(times[i]));
        i = (i + 1) & 4095;
    }
    lib().bdf_free_cosmo();
    std::remove(file.c_str());
}

void BM_load_cosmo_data(benchmark::State &state, long rows) {
    const std::string file = bench::write_table(rows);
    for (auto _ : state) {
        lib().load_cosmo_data(file.c_str());
        lib().free_cosmo_data();
    }
    std::remove(file.c_str());
}

// ---- registration ------------------------------------------------------------

void register_all() {
    for (int v = 0; v < 3; ++v) {
        for (double T9 : temperatures) {
            bench::add(("rate_all/" + std::string(variant_names[v]) + "/" + t9_label(T9)).c_str(),
                       BM_rate_all, v, T9);
        }
        bench::add(("rate_all/" + std::string(variant_names[v]) + "/sweep").c_str(),
                   BM_rate_all_sweep, v);
    }
    for (double T9 : temperatures) {
        bench::add(("exp_floor/" + t9_label(T9)).c_str(), BM_exp_floor<Exp::c_library>, T9);
        bench::add(("own_exp_floor/" + t9_label(T9)).c_str(), BM_exp_floor<Exp::own>, T9);
    }
    bench::add("exp_floor/sweep", BM_exp_floor_sweep<Exp::c_library>);
    bench::add("own_exp_floor/sweep", BM_exp_floor_sweep<Exp::own>);
    bench::add("log_floor/sweep", BM_log_floor<Exp::c_library>);
    bench::add("own_log_floor/sweep", BM_log_floor<Exp::own>);
    for (const bbn::exp_copies::ExpCopy *copy : bbn::exp_copies::every_copy) {
        if (!copy->runs_here()) continue;
        for (double T9 : temperatures) {
            bench::add("own_exp_floor/" + std::string(copy->name) + "/" + t9_label(T9), BM_exp_each,
                       copy, T9);
        }
    }
    for (int v = 0; v < 3; ++v) {
        bench::add(("rate_all_many/" + std::string(variant_names[v]) + "/sweep64").c_str(),
                   BM_rate_all_many, v, 64);
    }
    // Fewer temperatures than lanes, and a batch with a remainder.
    for (int n : {1, 2, 3, 61, 62, 63}) {
        bench::add(("rate_all_many/central/n:" + std::to_string(n)).c_str(), BM_rate_all_many, 0,
                   n);
    }
    bench::add("rate_all_sampled/sweep", BM_rate_all_sampled);
    bench::add("rate_pn/sweep", BM_rate_pn);
    bench::add("bdf_rates/flags:0", BM_bdf_rates, 0, 1.0);
    bench::add("bdf_rates/flags:NP|NUCLEAR/scale:1.1", BM_bdf_rates,
               BDF_SCALE_NP | BDF_SCALE_NUCLEAR, 1.1);
    for (int n : {100, 1000}) {
        bench::add(("rate_pn_enu/points:" + std::to_string(n)).c_str(), BM_rate_pn_enu, n);
        bench::add(("enu_floor/points:" + std::to_string(n)).c_str(), BM_enu_floor<Exp::c_library>,
                   n);
        bench::add(("own_enu_floor/points:" + std::to_string(n)).c_str(), BM_enu_floor<Exp::own>,
                   n);
    }
    bench::add("rate_weak", BM_rate_weak);
    for (long rows : {10000L, 1000000L}) {
        bench::add(("bdf_temperature/rows:" + std::to_string(rows)).c_str(), BM_bdf_temperature,
                   rows, false);
        bench::add(("bdf_temperature/scattered/rows:" + std::to_string(rows)).c_str(),
                   BM_bdf_temperature, rows, true);
    }
    bench::add("load_cosmo_data/rows:100000", BM_load_cosmo_data, 100000L).each([](auto *b) {
        b->Unit(benchmark::kMillisecond);
    });
}

// ---- the table of ratios -------------------------------------------------------
//
// Each ratio is measured on its own, after the benchmarks: the two sides
// take turns, 40 rounds of about 1 ms each, and each side's fastest round
// counts.  On a machine whose speed drifts (shared or virtual) this keeps the
// drift out of the ratio, which separate benchmark runs do not.

using Clock = std::chrono::steady_clock;

// A piece of work, called once per unit whose time is wanted.
using Work = std::function<void()>;

double fastest_ns(const Work &work, long calls) {
    const auto start = Clock::now();
    for (long k = 0; k < calls; ++k) work();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(calls);
}

// Time per call of each piece, in turns.
std::vector<double> paired(const std::vector<Work> &works) {
    std::vector<long> calls;
    for (const Work &w : works) {  // calls per round: about 1 ms
        long n = 1;
        while (fastest_ns(w, n) * static_cast<double>(n) < 1e6 && n < (1L << 24)) n *= 2;
        calls.push_back(n);
    }
    std::vector<double> best(works.size(), 1e300);
    for (int round = 0; round < 40; ++round) {
        for (std::size_t k = 0; k < works.size(); ++k) {
            best[k] = std::min(best[k], fastest_ns(works[k], calls[k]));
        }
    }
    return best;
}

// One call of rate_all per temperature of a sweep (or at one temperature).
Work rate_all_work(int variant, std::vector<double> t) {
    auto i = std::make_shared<std::size_t>(0);
    auto f = std::make_shared<std::vector<double>>(RATE_SLOTS);
    return [=] {
        lib().rate_all(variant, f->data(), t[*i]);
        benchmark::DoNotOptimize(f->data());
        *i = *i + 1 == t.size() ? 0 : *i + 1;
    };
}

Work floor_work(bool own, std::vector<double> t) {
    auto args = std::make_shared<std::vector<std::vector<double>>>();
    for (double T9 : t) args->push_back(fit_like_arguments(T9));
    auto i = std::make_shared<std::size_t>(0);
    return [=] {
        const auto &x = (*args)[*i];
        benchmark::DoNotOptimize(own ? sum_of_exps<Exp::own>(x) : sum_of_exps<Exp::c_library>(x));
        *i = *i + 1 == args->size() ? 0 : *i + 1;
    };
}

void print_row(const std::string &what, double value, double target) {
    if (target > 0.0) {
        std::printf("%-58s %8.3f %8.2f %s\n", what.c_str(), value, target,
                    value <= target ? "" : "  (missed)");
    } else {
        std::printf("%-58s %8.3f %8s\n", what.c_str(), value, "-");
    }
    std::fflush(stdout);
}

void print_ratios() {
    std::printf("\n%-58s %8s %8s\n", "ratio (paired runs, fastest of 40)", "value", "target");
    std::vector<std::pair<std::string, std::vector<double>>> at;
    for (double T9 : temperatures) at.push_back({t9_label(T9), {T9}});
    at.push_back({"sweep", sweep()});
    for (const auto &[label, t] : at) {
        const auto ns = paired({rate_all_work(0, t), rate_all_work(1, t), rate_all_work(2, t),
                                floor_work(false, t), floor_work(true, t)});
        print_row("rate_all central / exp floor, " + label, ns[0] / ns[3], 0.6);
        print_row("rate_all central / own-exp floor, " + label, ns[0] / ns[4], 0.0);
        print_row("rate_all high / central, " + label, ns[1] / ns[0], 1.3);
        print_row("rate_all low / central, " + label, ns[2] / ns[0], 1.3);
    }
    {
        const std::vector<double> t = sweep();
        auto i = std::make_shared<std::size_t>(0);
        auto f = std::make_shared<std::vector<double>>(RATE_SLOTS);
        auto r = std::make_shared<std::vector<double>>(RATE_SLOTS);
        Work step = [=] {
            lib().bdf_rates(0, 0, f->data(), r->data(), t[*i], t[*i], tau_n, 1.0);
            benchmark::DoNotOptimize(f->data());
            *i = *i + 1 == t.size() ? 0 : *i + 1;
        };
        Work pn = [=] {
            lib().rate_pn(0, f->data(), r->data(), t[*i], t[*i], tau_n);
            benchmark::DoNotOptimize(f->data());
            *i = *i + 1 == t.size() ? 0 : *i + 1;
        };
        const auto ns = paired({step, pn, rate_all_work(0, t)});
        print_row("bdf_rates flags 0 / (rate_pn + rate_all central), sweep",
                  ns[0] / (ns[1] + ns[2]), 1.1);
    }
    {
        auto x = std::make_shared<std::vector<double>>(fit_log_arguments());
        Work c_logs = [=] { benchmark::DoNotOptimize(sum_of_logs<Exp::c_library>(*x)); };
        Work own_logs = [=] { benchmark::DoNotOptimize(sum_of_logs<Exp::own>(*x)); };
        const auto ns = paired({own_logs, c_logs});
        print_row("own log / C library's log, the fits' arguments, sweep", ns[0] / ns[1], 1.0);
    }
    for (int points : {100, 1000}) {
        Work integral = [=] {
            benchmark::DoNotOptimize(lib().rate_pn_enu(1, points, 1.0, 1.0, 0.0));
        };
        auto x = std::make_shared<std::vector<double>>(enu_arguments(points));
        Work c_floor = [=] { benchmark::DoNotOptimize(sum_of_exps<Exp::c_library>(*x)); };
        Work own_floor = [=] { benchmark::DoNotOptimize(sum_of_exps<Exp::own>(*x)); };
        const auto ns = paired({integral, c_floor, own_floor});
        print_row("rate_pn_enu / exp floor, points " + std::to_string(points), ns[0] / ns[1], 1.5);
        print_row("rate_pn_enu / own-exp floor, points " + std::to_string(points), ns[0] / ns[2],
                  0.0);
    }
    {
        const std::vector<double> t = sweep();
        std::vector<Work> works;
        for (int v = 0; v < 3; ++v) {
            auto f = std::make_shared<std::vector<double>>(t.size() * RATE_SLOTS);
            works.push_back([=] {
                lib().rate_all_many(v, static_cast<int>(t.size()), t.data(), f->data());
                benchmark::DoNotOptimize(f->data());
            });
            works.push_back(rate_all_work(v, t));
        }
        auto q = std::make_shared<std::vector<double>>(RATE_SLOTS);
        for (int s = 0; s < RATE_SLOTS; ++s) (*q)[s] = std::sin(1.7 * s);
        auto i = std::make_shared<std::size_t>(0);
        auto f = std::make_shared<std::vector<double>>(RATE_SLOTS);
        works.push_back([=] {
            lib().rate_all_sampled(q->data(), f->data(), t[*i]);
            benchmark::DoNotOptimize(f->data());
            *i = *i + 1 == t.size() ? 0 : *i + 1;
        });
        works.push_back(floor_work(false, t));
        const auto ns = paired(works);
        const double per = static_cast<double>(t.size());
        for (int v = 0; v < 3; ++v) {
            print_row(
                std::string("rate_all_many per T9 / rate_all, ") + variant_names[v] + ", sweep",
                ns[2 * v] / per / ns[2 * v + 1], v == 0 ? 0.5 : 1.0);
        }
        print_row("rate_all_many per T9 / exp floor, central, sweep", ns[0] / per / ns[7], 0.3);
        print_row("rate_all_sampled / rate_all high, sweep", ns[6] / ns[3], 2.0);
    }
    {
        // Batches shorter than the lanes, and the remainder of a longer one,
        // run as one rate_all call each: no slower per temperature (the 5 %
        // of the target is the spread of paired runs of the same work).
        const std::vector<double> &t = sweep();
        for (int n : {1, 2, 3, 61, 62, 63}) {
            const std::vector<double> first(t.begin(), t.begin() + n);
            auto f = std::make_shared<std::vector<double>>(t.size() * RATE_SLOTS);
            Work batch = [=] {
                lib().rate_all_many(0, n, first.data(), f->data());
                benchmark::DoNotOptimize(f->data());
            };
            Work one_by_one = [=] {
                for (int k = 0; k < n; ++k) lib().rate_all(0, f->data() + k * RATE_SLOTS, first[k]);
                benchmark::DoNotOptimize(f->data());
            };
            const auto ns = paired({batch, one_by_one});
            print_row("rate_all_many / rate_all one by one, central, " + std::to_string(n) + " T9",
                      ns[0] / ns[1], 1.05);
        }
    }
    for (bool scattered : {false, true}) {
        const std::string small = bench::write_table(10000), large = bench::write_table(1000000);
        const std::vector<double> times = bench::lookup_times(scattered);
        Work lookups = [&] {
            for (double t : times) benchmark::DoNotOptimize(lib().bdf_temperature(t));
        };
        // Both tables stay in memory, the turns swapping which one the
        // exported globals point at (a load with none marked loaded keeps
        // the other; each is freed through the globals at the end).
        struct Table {
            double **data;
            int rows;
        } tables[2];
        for (int size = 0; size < 2; ++size) {
            lib().loaded() = false;
            lib().bdf_load_cosmo((size == 0 ? small : large).c_str());
            tables[size] = {lib().table(), lib().rows()};
        }
        double best[2] = {1e300, 1e300};
        for (int round = 0; round < 40; ++round) {
            for (int size = 0; size < 2; ++size) {
                lib().table() = tables[size].data;
                lib().rows() = tables[size].rows;
                best[size] = std::min(best[size], fastest_ns(lookups, 8));
            }
        }
        for (const Table &table : tables) {
            lib().table() = table.data;
            lib().rows() = table.rows;
            lib().loaded() = true;
            lib().bdf_free_cosmo();
        }
        const double best_small = best[0], best_large = best[1];
        std::remove(small.c_str());
        std::remove(large.c_str());
        print_row(std::string("bdf_temperature 1e6 rows / 1e4 rows") +
                      (scattered ? ", scattered times" : ""),
                  best_large / best_small, 0.0);
    }
}

}  // namespace

// Two seconds of work before the first measurement, so that the processor
// has left its idle clock by then.
void warm_up() {
    double f[RATE_SLOTS];
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        for (double T9 : sweep()) lib().rate_all(0, f, T9);
    }
    benchmark::DoNotOptimize(f);
}

int main(int argc, char **argv) {
    bench::open_libraries(argc, argv);
    register_all();
    warm_up();
    // --no-ratios skips the table of ratios (a quick run that only checks
    // that every benchmark works).
    bool ratios = true;
    std::vector<char *> args;
    for (int k = 0; k < argc; ++k) {
        if (std::string(argv[k]) == "--no-ratios") {
            ratios = false;
        } else {
            args.push_back(argv[k]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (ratios && !bench::paired()) print_ratios();
    benchmark::Shutdown();
    return 0;
}
