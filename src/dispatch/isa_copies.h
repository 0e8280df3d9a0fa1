// SPDX-License-Identifier: BSD-3-Clause
// One table of the entry points whose code differs by instruction set.  Each
// copy of the rate code (isa_base, isa_avx2, ...) fills its own row
// (entries.cpp); the library runs one row, chosen once, at the first call of
// any of them.
#pragma once

#include <cstddef>

#include "math/isa.h"

namespace bbn {

// The functions of one copy: the nuclear evaluator (evaluate.cpp), and the
// trapezoidal sum of rate_pn_enu (np_trapezoid.cpp).
struct IsaEntries {
    void (*rates_one)(int variant, double T9, double *f);
    void (*rates_sampled)(const double *q, double T9, double *f);
    void (*rates_many)(int variant, int n, const double *T9, double *f);
    double (*trapezoid)(int ptype, int n, double h, double c, double theta, double theta_nu);
};

inline namespace BBN_ISA {
extern const IsaEntries entries;  // this copy's row
}  // namespace BBN_ISA

// The portable copy's row, on every target (declared above in its own
// units).
#if !defined(BBN_PORTABLE_LANES)
namespace isa_portable {
extern const IsaEntries entries;
}  // namespace isa_portable
#endif

// A copy the library holds: its name, whether this processor can run it, its
// row, and whether the library may choose it where it runs (every copy runs
// in the tests where it can).
struct IsaCopy {
    const char *name;
    bool (*runs_here)();
    const IsaEntries *entries;
    bool chosen;
};

// Every copy, the best first; the baseline copy, which runs everywhere, last.
extern const IsaCopy isa_copies[];
extern const std::size_t isa_copy_count;

// The first copy that may be chosen and that the processor can run, or the
// portable or the baseline copy in a build configured with
// BBNRATES_ISA=portable or baseline.
const IsaEntries &choose_isa();

// The row the library runs, chosen at the first call.
inline const IsaEntries &isa() {
    static const IsaEntries &chosen = choose_isa();
    return chosen;
}

}  // namespace bbn
