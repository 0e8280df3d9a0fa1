// SPDX-License-Identifier: BSD-3-Clause
// The four-lane scaled_pows of the portable copy, compiled at -O2 in a
// namespace of its own: at -O3 the compiler may unroll the lane loop and drop
// a lane past the fourth as undefined, at -O2 (a distribution's usual
// optimisation) the loop runs as written.
#define BBN_ISA isa_pow_lanes_o2
#define BBN_PORTABLE_LANES 1

#include "util/pow.h"

namespace bbn::test {

void scaled_pows_at_o2(int n, const double *R, const double *F, const double *y, double *out) {
    bbn::scaled_pows(n, R, F, y, out);
}

}  // namespace bbn::test
