// SPDX-License-Identifier: BSD-3-Clause
// Neutron<->proton rates by direct integration over the total energy E of
// the charged lepton (energies in units of m_e c²), with Fermi-Dirac factors
// at θ = kT/m_e and θν = kTν/m_e and the Coulomb factor of η = 2πα/β:
//
//   1: η p (E+c) (Q-E)² / [(1 - e^-η) (1 + e^(-E/θ)) (1 + e^(-(Q-E)/θν))]
//   2:   p (E-c) (Q+E)² / [           (1 + e^( E/θ)) (1 + e^(-(Q+E)/θν))]
//   3: η p (E-c) (Q+E)² / [(1 - e^-η) (1 + e^(-E/θ)) (1 + e^( (Q+E)/θν))]
//   4: η p (E+c) (Q-E)² / [(e^η - 1)  (1 + e^( E/θ)) (1 + e^( (Q-E)/θν))]
//
// with p = sqrt(E² - 1), β = p/E.  The trapezoidal rule on n points
// E = 1 + i·h, i = 1..n, h = (M - 1)/n, leaves out the lower end and weighs
// the last point by 0.5; M = max(n·θ, |n·θν ± Q_LIMIT|).  The sum runs in
// np_trapezoid.cpp, in the copy the dispatch table runs (AVX2 where the
// processor has it).
#include <cmath>

#include "bbnrates/rates.h"
#include "dispatch/isa_copies.h"
#include "util/diagnostic.h"
#include "util/export.h"
#include "util/minmax.h"
#include "weak/weak.h"

namespace bbn::weak {

int np_integral(int ptype, int n_points, double T9, double Tnu9, double energy_offset,
                double *result, Diagnostic *diag) {
    if (n_points >= 1 && (ptype < 1 || ptype > 4)) {
        return report(diag, 90, "%s Unknown n <--> p beta reaction type.\n");
    }
    const double n = n_points;
    const double theta = T9 * boltzmann_per_t9 / electron_mass;
    const double theta_nu = Tnu9 * boltzmann_per_t9 / electron_mass;
    const double nu_edge = ptype == 1 || ptype == 4 ? std::fabs(n * theta_nu + q_limit)
                                                    : std::fabs(n * theta_nu - q_limit);
    const double M = larger(n * theta, nu_edge);
    const double h = (M - 1.0) / n;
    if (n_points < 1) {
        *result = 0.0 * h;  // no points: the empty sum times the step
    } else {
        *result = isa().trapezoid(ptype, n_points, h, energy_offset, theta, theta_nu);
    }
    return 0;
}

}  // namespace bbn::weak

extern "C" BBN_EXPORT int rate_pn_enu_checked(int ptype, int n_points, double T9, double Tnu9,
                                              double energy_offset, double *result, char *message,
                                              int message_size) {
    bbn::Diagnostic diag;
    if (result == nullptr) {
        const int status =
            bbn::report(&diag, 91, "%s Cannot integrate: the result pointer is null.\n");
        return bbn::copy_message(status, diag, message, message_size);
    }
    const int status =
        bbn::weak::np_integral(ptype, n_points, T9, Tnu9, energy_offset, result, &diag);
    return bbn::copy_message(status, diag, message, message_size);
}

extern "C" BBN_EXPORT double rate_pn_enu(int ptype, int n_points, double T9, double Tnu9,
                                         double energy_offset) {
    bbn::Diagnostic diag;
    double result = 0.0;
    if (bbn::weak::np_integral(ptype, n_points, T9, Tnu9, energy_offset, &result, &diag) != 0) {
        bbn::die(diag);
    }
    return result;
}
