// SPDX-License-Identifier: BSD-3-Clause
// What the tests (and the benchmarks) read of the slot groups that the
// library has no use for: the direct form of the formulas, one exp call
// after another, which is the reference of the taped passes, and the calls
// those passes put on the tape and take from it, read from the tape's own
// counters.  Test-only copies of the group units hold them, one per
// instruction set, each in a namespace of its own (isa_probe_base,
// isa_probe_avx2; tests/internal/probes.cpp).
#pragma once

#include <cstdlib>
#include <cstring>

#include "nuclear/passes.h"

namespace bbn::probes {

using nuclear::Evaluated;
using nuclear::Sides;

struct TapeCalls {
    int exps = 0;
    int cbrts = 0;
    int logs = 0;
    int late_exps = 0;
    friend bool operator==(const TapeCalls &a, const TapeCalls &b) {
        return a.exps == b.exps && a.cbrts == b.cbrts && a.logs == b.logs &&
               a.late_exps == b.late_exps;
    }
};

// The calls a recording pass wrote, and those its replaying pass read.
struct PassCalls {
    TapeCalls recorded, replayed;
};

// The probes of one copy.  Central values are unclamped, f a rate vector
// (slots 12..100), hi and lo the two sides of the deviations.
struct Probes {
    const char *name;  // "avx2", "portable" or "baseline"
    bool four_lanes;   // whether the copy evaluates four temperatures at once
    // The direct form: central values at T9; deviations from the values in f.
    void (*direct_central)(double T9, double *f);
    void (*direct_deviations)(double T9, const double *f, double *hi, double *lo);
    // Through the tape: central values at T9, and at the four temperatures
    // T9[0..3] into four rate vectors (where four_lanes).
    void (*taped_central)(double T9, double *f);
    void (*taped_central4)(const double *T9, double *f);
    // The factors of the high or the low variant, of Evaluated::deviations from
    // the values in f, or of Evaluated::fits_and_deviations with the values into f.
    void (*taped_factors)(Evaluated what, bool high, double T9, double *f, double *factor);
    // The factors of both variants, with the central values into f.
    void (*taped_both_factors)(double T9, double *f, double *high, double *low);
    // The calls of the passes of `what` into a sink of `sides` at the `lanes`
    // temperatures T9 (one, or four where four_lanes and what is Evaluated::fits).
    PassCalls (*calls)(Evaluated what, Sides sides, int lanes, const double *T9);
    // out[i] = R[i]·F[i]^y[i] by the copy's pow (math/pow.h), as its
    // rate_all_sampled computes them.
    void (*scaled_powers)(int n, const double *R, const double *F, const double *y, double *out);
    // out[i] = ln x[i] by the copy's log (math/log.h), four at a time where
    // four_lanes.
    void (*logs)(int n, const double *x, double *out);
};

#if !defined(BBN_DIRECT_FORM)  // the copies' own unit defines them
namespace isa_probe_base {
extern const Probes probes;
}
namespace isa_probe_portable {
extern const Probes probes;
}
#if defined(__x86_64__)
namespace isa_probe_avx2 {
extern const Probes probes;
}
#endif

// Every copy, the baseline last.
inline const Probes *const probe_copies[] = {
#if defined(__x86_64__)
    &isa_probe_avx2::probes,
#endif
    &isa_probe_portable::probes, &isa_probe_base::probes};

// The probes of the library's copy of that name (dispatch/isa_copies.h).
inline const Probes &probes_named(const char *copy) {
    for (const Probes *p : probe_copies) {
        if (std::strcmp(p->name, copy) == 0) return *p;
    }
    std::abort();  // a copy without probes: the build lists them alike
}
#endif

}  // namespace bbn::probes
