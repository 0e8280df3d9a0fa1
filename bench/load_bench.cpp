// SPDX-License-Identifier: BSD-3-Clause
// Benchmarks of the table loader on a table of 10^6 rows (six numbers of 17
// significant digits to a row, as bench/lookup_tables.h writes it), beside
// its floor: the same file read in blocks with fread and every number
// converted with std::from_chars, which is what any loader of the file has
// to do.  load/rows:1000000 counts, allocates, parses and frees; the floor
// only reads and converts.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBBNRATES_TESTS=OFF
//     -DBBNRATES_BENCHMARKS=ON, then cmake --build build-bench --target load_bench
//   build-bench/bench/load_bench [--paired=A.so,B.so]  (bench/library.h)
//
// The table is written to $TMPDIR (or the system's temporary folder) and
// removed at the end.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library.h"
#include "lookup_tables.h"

namespace {

using bench::lib;

constexpr long rows = 1000000;

class Table {
  public:
    static const std::string &path() {
        static Table table;
        return table.path_;
    }
    ~Table() { std::remove(path_.c_str()); }

  private:
    Table() : path_(bench::write_table(rows)) {}
    std::string path_;
};

void BM_load(benchmark::State &state) {
    const std::string &file = Table::path();
    for (auto _ : state) {
        lib().load_cosmo_data(file.c_str());
        benchmark::DoNotOptimize(lib().table()[0][rows - 1]);
        lib().free_cosmo_data();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The file in blocks of 256 KiB, each number converted where it stands; a
// number cut by a block's end is carried to the next.
void BM_load_floor(benchmark::State &state) {
    const std::string &file = Table::path();
    std::vector<char> block(1 << 18);
    for (auto _ : state) {
        std::FILE *fp = std::fopen(file.c_str(), "r");
        if (fp == nullptr) {
            state.SkipWithError("cannot open the table");
            return;
        }
        double sum = 0.0;
        long numbers = 0;
        std::size_t kept = 0, got;
        while ((got = std::fread(block.data() + kept, 1, block.size() - kept, fp)) > 0) {
            const char *p = block.data(), *end = block.data() + kept + got;
            const char *last_blank = end;
            while (last_blank > p && !blank(last_blank[-1])) --last_blank;
            while (p < last_blank) {
                while (p < last_blank && blank(*p)) ++p;
                if (p == last_blank) break;
                double value;
                p = std::from_chars(p, last_blank, value).ptr;
                sum += value;
                ++numbers;
            }
            kept = static_cast<std::size_t>(end - last_blank);
            std::memmove(block.data(), last_blank, kept);
        }
        std::fclose(fp);
        benchmark::DoNotOptimize(sum);
        if (numbers != 6 * rows) {
            state.SkipWithError("the floor did not read every number");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

int main(int argc, char **argv) {
    bench::open_libraries(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::add("load/rows:1000000", BM_load).each([](auto *b) {
        b->Unit(benchmark::kMillisecond);
    });
    bench::add("load_floor/rows:1000000", BM_load_floor).each([](auto *b) {
        b->Unit(benchmark::kMillisecond);
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
