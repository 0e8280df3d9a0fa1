// SPDX-License-Identifier: BSD-3-Clause
// Internal pieces of the weak-interaction rates shared with other units.
#pragma once

#include "util/diagnostic.h"
#include "util/isa.h"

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

// The trapezoidal sum of process ptype (1..4) over n >= 1 points of step h,
// times h (np_trapezoid.cpp), in this unit's copy; every copy gives the same
// bits, and np_integral runs the one the dispatch table holds.
inline namespace BBN_ISA {
double trapezoid(int ptype, int n, double h, double c, double theta, double theta_nu);
}  // namespace BBN_ISA

}  // namespace bbn::weak
