// SPDX-License-Identifier: BSD-3-Clause
// rate_all: the 89 nuclear rates at one temperature; rate_all_sampled with a
// deviate per slot; rate_all_many at many temperatures.  The evaluation
// (evaluate.cpp) runs in the copy the dispatch table holds, AVX2 where the
// processor has it; every copy gives the same bits.
#include "bbnrates/rates.h"
#include "dispatch/isa_copies.h"
#include "util/export.h"
#include "weak/sampling.h"

extern "C" BBN_EXPORT void rate_all(int variant, double *f, double T9) {
    bbn::isa().rates_one(variant, T9, f);
}

extern "C" BBN_EXPORT void rate_all_sampled(const double *q, double *f, double T9) {
    double copy[RATE_SLOTS];
    bbn::isa().rates_sampled(bbn::deviates_apart_from(q, {f}, copy), T9, f);
}

extern "C" BBN_EXPORT void rate_all_many(int variant, int n, const double *T9, double *f) {
    if (n <= 0) return;
    bbn::isa().rates_many(variant, n, T9, f);
}
