// SPDX-License-Identifier: BSD-3-Clause
// Internal pieces of the weak-interaction rates shared with other units.
#pragma once

#include "math/isa.h"
#include "util/diagnostic.h"

namespace bbn::weak {

// Constants of the direct integration (rate_pn_enu), energies in units of
// m_e c².
constexpr double boltzmann_per_t9 = 8.61733e-05;   // k·1e9 K in GeV (0.0862 MeV)
constexpr double electron_mass = 0.0005109989461;  // m_e c² in GeV
constexpr double q_np = 2.5309879401334445;        // (m_n - m_p)/m_e in the integrands
constexpr double q_limit = 2.5309854091455044;     // the same, for the upper limit only
constexpr double coulomb = 0.045850621150902875;   // 2πα
constexpr double end_weight = 0.5;                 // weight of the last point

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

// The four processes of rate_pn_enu with no energy offset, integrated over
// the whole energy range to about 1e-12 (np_born.cpp), into integrals[0..3],
// at theta = kT/m_e and theta_nu = kT_nu/m_e, both positive.
void born_integrals(double theta, double theta_nu, double integrals[4]);

// T_nu / T of the standard history (neutrinos decoupled before the pairs
// annihilate) at the photon temperature T in MeV.
double standard_neutrino_ratio(double T_MeV);

// The factors on the fitted n->p and p->n rates for neutrinos at Tnu rather
// than the standard history's T_nu at T (both in MeV): the ratios of the Born
// rates (processes 1 + 2 and 3 + 4) at the two.  Exactly 1 where Tnu is the
// standard T_nu to standard_tolerance (a table of the standard history, as
// its digits give it), and where T or Tnu is not a positive number up to
// T9 = highest_t9.
constexpr double highest_t9 = 1e6;
struct NpCorrection {
    double np, pn;
};
constexpr double standard_tolerance = 1e-10;
NpCorrection neutrino_correction(double T_MeV, double Tnu_MeV);

// The slot-1 fit at T9 without its lifetime: the rates are
//   f[1] = forward_exp / tau_n * forward_series,
//   r[1] = reverse_exp / tau_n * reverse_series  while reverse, else 0,
// so a walk that meets the same temperatures for many lifetimes makes these
// once and the rates of each lifetime with the same bits as rate_pn_noerr.
struct NpFit {
    double forward_exp, forward_series;
    double reverse_exp, reverse_series;
    bool reverse;
};
NpFit np_fit(double T9);
inline void np_fit_rates(const NpFit &fit, double tau_n, double *f1, double *r1) {
    *f1 = fit.forward_exp / tau_n * fit.forward_series;
    *r1 = fit.reverse ? fit.reverse_exp / tau_n * fit.reverse_series : 0.0;
}

// The trapezoidal sum of process ptype (1..4) over n >= 1 points of step h,
// times h (np_trapezoid.cpp), in this unit's copy; every copy gives the same
// bits, and np_integral runs the one the dispatch table holds.
inline namespace BBN_ISA {
double trapezoid(int ptype, int n, double h, double c, double theta, double theta_nu);
}  // namespace BBN_ISA

}  // namespace bbn::weak
