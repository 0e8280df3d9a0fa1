// Internal pieces of the weak-interaction rates shared with other units.
#pragma once

#include "util/diagnostic.h"
#include "util/isa.h"

namespace bbn::weak {

// Variant factors of the slot-1 rates.
constexpr double pn_high_factor = 1.0006;
constexpr double pn_low_factor = 0.9994;

// Decay table of slots 2..11: central value and the high and low factors.
struct Decay {
    double central;
    double high_factor;
    double low_factor;
};
extern const Decay decay_table[10];  // slot 2 + k is decay_table[k]

// The integral of rate_pn_enu; a ptype other than 1..4 with n_points >= 1 is
// reported (exit code 90) instead of computed.
int np_integral(int ptype, int n_points, double T9, double Tnu9, double energy_offset,
                double *result, Diagnostic *diag);

// The trapezoidal sum of process ptype (1..4) over n >= 1 points of step h,
// times h (np_trapezoid.cpp), in the baseline and the AVX2 copy; both give
// the same bits.
inline namespace BBN_ISA {}  // this unit's copy
#define BBN_TRAPEZOID_DECLARE \
    double trapezoid(int ptype, int n, double h, double c, double theta, double theta_nu);
namespace isa_base {
BBN_TRAPEZOID_DECLARE
}  // namespace isa_base
namespace isa_avx2 {
BBN_TRAPEZOID_DECLARE
}  // namespace isa_avx2

}  // namespace bbn::weak
