// SPDX-License-Identifier: BSD-3-Clause
// The library's exp as each copy evaluates a run of independent arguments:
// four lanes at a time in the AVX2 copy, one at a time in the baseline.
// bench/exp_lanes.cpp, compiled once per instruction set in the namespaces
// isa_bench_NAME.
#pragma once

namespace bbn::bench_exp {

struct ExpCopy {
    const char *name;
    int lanes;  // n of exp_each is a multiple of this
    bool (*runs_here)();
    void (*exp_each)(const double *x, double *y, int n);
};

namespace isa_bench_base {
extern const ExpCopy copy;
}
namespace isa_bench_avx2 {
extern const ExpCopy copy;
}

}  // namespace bbn::bench_exp
