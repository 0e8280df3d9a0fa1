// SPDX-License-Identifier: BSD-3-Clause
// The trapezoidal sum of rate_pn_enu (np_integral.cpp has the integrands'
// formulas).  Compiled once per instruction set: the baseline copy takes one
// point at a time, the AVX2 copy four, each lane with the very operations of
// one point; the sum adds the points in order in every copy, so all give the
// same bits.
#include <cmath>

#include "math/exp.h"
#include "math/isa.h"
#include "math/lanes.h"
#include "weak/weak.h"

namespace bbn::weak {
inline namespace BBN_ISA {

namespace {

// The integrand of process P at E = 1 + i·h, for one point (V = double) or
// four.
template <int P, class V>
BBN_INLINE V integrand(V i, double h, double c, double inv_theta, double inv_theta_nu) {
    const V E = 1.0 + i * h;
    const V p = sqrt_of(E * E - 1.0);
    const V eta = coulomb / (p / E);
    if constexpr (P == 1) {
        const V q = q_np - E;
        return eta * p * (E + c) * (q * q) /
               ((1.0 - bbn::exp(-eta)) * (1.0 + bbn::exp(-E * inv_theta)) *
                (1.0 + bbn::exp(-q * inv_theta_nu)));
    } else if constexpr (P == 2) {
        const V q = q_np + E;
        return p * (E - c) * (q * q) /
               ((1.0 + bbn::exp(E * inv_theta)) * (1.0 + bbn::exp(-q * inv_theta_nu)));
    } else if constexpr (P == 3) {
        const V q = q_np + E;
        return eta * p * (E - c) * (q * q) /
               ((1.0 - bbn::exp(-eta)) * (1.0 + bbn::exp(-E * inv_theta)) *
                (1.0 + bbn::exp(q * inv_theta_nu)));
    } else {
        const V q = q_np - E;
        return eta * p * (E + c) * (q * q) /
               ((bbn::exp(eta) - 1.0) * (1.0 + bbn::exp(E * inv_theta)) *
                (1.0 + bbn::exp(q * inv_theta_nu)));
    }
}

template <int P>
double sum(int n, double h, double c, double theta, double theta_nu) {
    const double inv_theta = 1.0 / theta;
    const double inv_theta_nu = 1.0 / theta_nu;
    double total = 0.0;
    int i = 1;
#if BBN_FOUR_LANES
    // Points 1..n-1 four at a time, the last point (weighted) and the rest
    // one by one.
    for (; i + 3 < n; i += 4) {
        const vec4 index{double(i), double(i + 1), double(i + 2), double(i + 3)};
        const vec4 v = integrand<P>(index, h, c, inv_theta, inv_theta_nu);
        total += v[0];
        total += v[1];
        total += v[2];
        total += v[3];
    }
#endif
    for (; i <= n; ++i) {
        double v = integrand<P>(double(i), h, c, inv_theta, inv_theta_nu);
        if (i == n) v *= end_weight;
        total += v;
    }
    return total * h;
}

}  // namespace

double trapezoid(int ptype, int n, double h, double c, double theta, double theta_nu) {
    switch (ptype) {
        case 1:
            return sum<1>(n, h, c, theta, theta_nu);
        case 2:
            return sum<2>(n, h, c, theta, theta_nu);
        case 3:
            return sum<3>(n, h, c, theta, theta_nu);
        default:
            return sum<4>(n, h, c, theta, theta_nu);
    }
}

}  // namespace BBN_ISA
}  // namespace bbn::weak
