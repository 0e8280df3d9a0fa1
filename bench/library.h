// SPDX-License-Identifier: BSD-3-Clause
// The library the benchmarks time, reached through one table of its entry
// points and globals, so that one program can time two builds of it side by
// side.
//
//   PROGRAM                       the build's own library (BBNRATES_BENCH_LIBRARY)
//   PROGRAM --paired=A.so,B.so    both: every benchmark twice, "A/name" and
//                                 "B/name"; with Google Benchmark's
//                                 --benchmark_enable_random_interleaving and
//                                 --benchmark_repetitions their runs take turns
//                                 through one process, and bench/paired.py
//                                 gives each benchmark's B/A (bench/compare
//                                 does all of it)
//
// Each build is opened with dlopen and RTLD_LOCAL, and the programs do not
// link the library: so each copy keeps its own globals (the loaded table),
// which a copy in the program's global scope would take over.  A call
// through the table costs what a call through the PLT does.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef BBNRATES_NO_TIME
#define BBNRATES_NO_TIME  // the table's time() would hide the C library's
#endif
#include "bbnrates.h"

namespace bench {

// The entry points the benchmarks call, then the globals they read or set;
// each member has the type of its declaration in the headers.
// clang-format off
#define BENCH_LIBRARY_FUNCTIONS(X) \
    X(rate_all) \
    X(rate_all_many) \
    X(rate_all_sampled) \
    X(rate_pn) \
    X(rate_pn_many) \
    X(rate_pn_enu) \
    X(rate_pn_enu_many) \
    X(rate_weak) \
    X(bdf_rates) \
    X(bdf_rates_many) \
    X(bdf_temperature) \
    X(bdf_temperature_cursor) \
    X(bdf_time) \
    X(bdf_time_cursor) \
    X(bdf_load_cosmo) \
    X(bdf_free_cosmo) \
    X(load_cosmo_data) \
    X(load_cosmo_data_checked) \
    X(free_cosmo_data) \
    X(interp_cosmo_data_checked) \
    X(interp_cosmo_data_many) \
    X(freezeout_monte_carlo)
#define BENCH_LIBRARY_GLOBALS(X) X(cosmo_data) X(COSMO_ROWS) X(cosmo_data_loaded)
// clang-format on

struct Library {
    std::string label;  // "" for the only one; "A" or "B" when paired
#define BENCH_MEMBER(name) decltype(&::name) name;
    BENCH_LIBRARY_FUNCTIONS(BENCH_MEMBER)
    BENCH_LIBRARY_GLOBALS(BENCH_MEMBER)  // the address of each
#undef BENCH_MEMBER
    // The globals of this copy themselves.
    double **&table() const { return *cosmo_data; }
    int &rows() const { return *COSMO_ROWS; }
    bool &loaded() const { return *cosmo_data_loaded; }
};

inline Library open_library(const std::string &path, const std::string &label) {
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot open the library %s: %s\n", path.c_str(), dlerror());
        std::exit(2);
    }
    Library lib;
    lib.label = label;
#define BENCH_BIND(name)                                                         \
    lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name));       \
    if (lib.name == nullptr) {                                                   \
        std::fprintf(stderr, "the library %s has no %s\n", path.c_str(), #name); \
        std::exit(2);                                                            \
    }
    BENCH_LIBRARY_FUNCTIONS(BENCH_BIND)
    BENCH_LIBRARY_GLOBALS(BENCH_BIND)
#undef BENCH_BIND
    return lib;
}

// The libraries opened, and the one the running benchmark times.
inline std::vector<Library> &libraries() {
    static std::vector<Library> all;
    return all;
}
inline const Library *&current() {
    static const Library *now = nullptr;
    return now;
}
inline const Library &lib() { return *current(); }

inline bool paired() { return libraries().size() == 2; }

// Opens the libraries and removes --paired=A,B from the arguments.
inline void open_libraries(int &argc, char **argv) {
    std::vector<std::string> paths;
    int kept = 0;
    for (int k = 0; k < argc; ++k) {
        const char *arg = argv[k];
        if (std::strncmp(arg, "--paired=", 9) == 0) {
            const std::string both = arg + 9;
            const std::size_t comma = both.find(',');
            if (comma == std::string::npos || comma == 0 || comma + 1 == both.size()) {
                std::fprintf(stderr, "--paired takes two libraries: --paired=A.so,B.so\n");
                std::exit(2);
            }
            paths = {both.substr(0, comma), both.substr(comma + 1)};
        } else {
            argv[kept++] = argv[k];
        }
    }
    argc = kept;
    if (paths.empty()) {
        libraries().push_back(open_library(BBNRATES_BENCH_LIBRARY, ""));
    } else {
        libraries().push_back(open_library(paths[0], "A"));
        libraries().push_back(open_library(paths[1], "B"));
    }
    current() = &libraries().front();
}

// The benchmarks registered under one name, one per library.
class Registered {
  public:
    explicit Registered(std::vector<benchmark::internal::Benchmark *> each) : each_(each) {}
    // op(b) on each, for the options of a benchmark (Unit, Arg, ...).
    template <class Op>
    Registered &each(Op op) {
        for (auto *b : each_) op(b);
        return *this;
    }

  private:
    std::vector<benchmark::internal::Benchmark *> each_;
};

// fn(state, args...) as the benchmark `name`, once per library, with that
// library current while it runs.
template <class F, class... Args>
Registered add(const std::string &name, F fn, Args... args) {
    std::vector<benchmark::internal::Benchmark *> each;
    for (const Library &l : libraries()) {
        const Library *side = &l;
        each.push_back(
            benchmark::RegisterBenchmark((l.label.empty() ? name : l.label + "/" + name).c_str(),
                                         [side, fn, args...](benchmark::State &state) {
                                             current() = side;
                                             fn(state, args...);
                                         }));
    }
    return Registered(each);
}

}  // namespace bench
