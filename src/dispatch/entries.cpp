// SPDX-License-Identifier: BSD-3-Clause
// This copy's row of the dispatch table.
#include "dispatch/isa_copies.h"
#include "nuclear/evaluate.h"
#include "weak/weak.h"

namespace bbn {

#if BBN_EIGHT_LANES
// The AVX-512 copy sums rate_pn_enu's integrand with the AVX2 copy's code:
// the same four lanes compiled with AVX-512 besides took 1.05 times its
// time (1.09-1.12 with AVX-512VL too; bench/rates_bench,
// rate_pn_enu/points:1000).
namespace weak::isa_avx2 {
double trapezoid(int ptype, int n, double h, double c, double theta, double theta_nu);
}  // namespace weak::isa_avx2
#endif

inline namespace BBN_ISA {

extern const IsaEntries entries = {
    nuclear::rates_one,
    nuclear::rates_sampled,
    nuclear::rates_many,
#if BBN_EIGHT_LANES
    weak::isa_avx2::trapezoid,
#else
    weak::trapezoid,
#endif
};

}  // namespace BBN_ISA
}  // namespace bbn
