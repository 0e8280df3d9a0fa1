// SPDX-License-Identifier: BSD-3-Clause
// Neutron<->proton conversion rates from their fitted form in
// z = m_e c² / (k T) = 5.929862032115561 / T9:
//
//   λ(n→p) = exp(-0.33979/z) / τn · (1 + Σ_{k=1..13} a_k z^-k)
//   λ(p→n) = exp(-2.8602·z)  / τn · (-0.62173 + Σ_{k=1..10} b_k z^-k)   for z < 5.10998997931
//            0                                                         otherwise
//
// The sums are Horner series in 1/z.
#include <array>
#include <cmath>

#include "bbnrates/rates.h"
#include "math/exp.h"
#include "math/poly.h"
#include "util/export.h"
#include "weak/sampling.h"
#include "weak/weak.h"

namespace {

constexpr double electron_mass_over_k = 5.929862032115561;  // m_e c² / k in 1e9 K
constexpr double reverse_cutoff = 5.10998997931;            // r[1] = 0 from this z on

// clang-format off
// Coefficients of z^-k, k = 0..13, with the leading 1 of the forward sum.
constexpr std::array<double, 14> forward_a = {
    1.0,     0.15735, 4.6172,      -40.52,      138.75,     -59.898, 66.752,
    -16.705, 3.8071,  -0.3914,     0.02359,     -8.3696e-05, -4.2095e-05, 1.7675e-06};
// clang-format on

// clang-format off
// Coefficients of z^-k, k = 0..10, with the constant term -0.62173.
constexpr std::array<double, 11> reverse_b = {
    -0.62173, 22.211, -72.798, 115.71,   -11.763,   45.521,
    -3.7973,  0.41266, -0.02621, 0.00087934, -1.2016e-05};
// clang-format on

// Inlined into rate_pn_noerr, whose rates it makes for any lifetime.
BBN_INLINE bbn::weak::NpFit fit_at(double T9) {
    using bbn::series;
    using bbn::weak::NpFit;
    const double z = electron_mass_over_k / T9;
    const double y = 1.0 / z;
    NpFit fit = {bbn::exp(-0.33979 / z), series(y, forward_a), 0.0, 0.0, z < reverse_cutoff};
    if (fit.reverse) {
        fit.reverse_exp = bbn::exp(-2.8602 * z);
        fit.reverse_series = series(y, reverse_b);
    }
    return fit;
}

}  // namespace

bbn::weak::NpFit bbn::weak::np_fit(double T9) { return fit_at(T9); }

extern "C" {

BBN_EXPORT void rate_pn_noerr(double *f, double *r, int, double T9, double, double tau_n, double) {
    bbn::weak::np_fit_rates(fit_at(T9), tau_n, &f[1], &r[1]);
}

BBN_EXPORT void rate_pn(int variant, double *f, double *r, double T9, double Tnu9, double tau_n) {
    rate_pn_noerr(f, r, 100, T9, Tnu9, tau_n, 0.0);
    if (variant == 1 || variant == 2) {
        const double factor = variant == 1 ? bbn::weak::pn_high_factor : bbn::weak::pn_low_factor;
        f[1] *= factor;
        r[1] *= factor;
    }
}

BBN_EXPORT void rate_pn_sampled(double q1, double *f, double *r, double T9, double Tnu9,
                                double tau_n) {
    rate_pn_noerr(f, r, 100, T9, Tnu9, tau_n, 0.0);
    const double factor =
        bbn::sampled_factor(q1, bbn::weak::pn_high_factor, bbn::weak::pn_low_factor);
    // A zero rate stays zero, also where the factor overflows to +inf (q1
    // above about 1.2e6); only a NaN q1 makes it NaN.
    const auto sampled = [&](double rate) {
        return rate != 0.0 || std::isnan(q1) ? rate * factor : rate;
    };
    f[1] = sampled(f[1]);
    r[1] = sampled(r[1]);
}

}  // extern "C"
