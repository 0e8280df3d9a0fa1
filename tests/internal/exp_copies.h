// SPDX-License-Identifier: BSD-3-Clause
// The library's exp as each copy evaluates a run of independent arguments:
// four lanes at a time in the AVX2 and the portable copy, one at a time in
// the baseline; for the tests and the benchmarks.  exp_copies.cpp, compiled
// once per instruction set in the namespaces isa_exp_NAME.
#pragma once

namespace bbn::exp_copies {

struct ExpCopy {
    const char *name;
    int lanes;  // n of exp_each is a multiple of this
    bool (*runs_here)();
    void (*exp_each)(const double *x, double *y, int n);
};

namespace isa_exp_base {
extern const ExpCopy copy;
}
namespace isa_exp_portable {
extern const ExpCopy copy;
}
#if defined(__x86_64__)
namespace isa_exp_avx2 {
extern const ExpCopy copy;
}
#endif

// Every copy, the baseline last.
inline const ExpCopy *const every_copy[] = {
#if defined(__x86_64__)
    &isa_exp_avx2::copy,
#endif
    &isa_exp_portable::copy, &isa_exp_base::copy};

}  // namespace bbn::exp_copies
