// SPDX-License-Identifier: BSD-3-Clause
// Benchmarks of the thermal-history generator: the bundled tables' 1001
// rows, the instantaneous model (closed-form entropy conservation, one
// quadrature per row, on one thread and on every processor) beside the
// precise one (the implicit integration in ln a, sequential) with the exact
// energy-transfer rates and with their massless forms, with the neutrinos'
// chemical potentials (five components in place of three), and with dark
// radiation, which settles its normalisation first.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBBNRATES_TESTS=OFF
//     -DBBNRATES_BENCHMARKS=ON, then cmake --build build-bench --target history_bench
//   build-bench/bench/history_bench [--benchmark_filter=precise]
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "history.h"

namespace {

using bbn::history::Options;
using bbn::history::Row;

void generate_table(benchmark::State &state, const Options &options, int jobs) {
    std::vector<Row> rows;
    std::string error;
    for (auto _ : state) {
        if (!bbn::history::generate(options, &rows, &error, nullptr, jobs)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * options.rows);
}

Options precise(double extra_radiation, bool massless_rates = false) {
    Options options;
    options.neutrino_transfer = true;
    options.qed_order = 3;
    options.extra_radiation = extra_radiation;
    options.massless_rates = massless_rates;
    return options;
}

void BM_history_standard(benchmark::State &state) { generate_table(state, Options{}, 1); }
void BM_history_standard_all_threads(benchmark::State &state) {
    generate_table(state, Options{}, static_cast<int>(std::thread::hardware_concurrency()));
}
void BM_history_precise(benchmark::State &state) { generate_table(state, precise(0.0), 1); }
void BM_history_precise_massless_rates(benchmark::State &state) {
    generate_table(state, precise(0.0, true), 1);
}
void BM_history_precise_chemical_potentials(benchmark::State &state) {
    Options options = precise(0.0);
    options.chemical_potentials = true;
    generate_table(state, options, 1);
}
void BM_history_precise_extra_radiation(benchmark::State &state) {
    generate_table(state, precise(1.0), 1);
}

BENCHMARK(BM_history_standard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_history_standard_all_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_history_precise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_history_precise_massless_rates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_history_precise_chemical_potentials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_history_precise_extra_radiation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
