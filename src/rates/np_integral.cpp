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
// the last point by 0.5; M = max(n·θ, |n·θν ± Q_LIMIT|).
#include <cmath>

#include "bbnrates/rates.h"
#include "rates/weak.h"
#include "util/diagnostic.h"
#include "util/exp.h"
#include "util/export.h"
#include "util/minmax.h"

namespace {

constexpr double boltzmann_per_t9 = 8.61733e-05;       // k·1e9 K in MeV
constexpr double electron_mass = 0.0005109989461;      // m_e c² in the same unit
constexpr double q_np = 2.5309879401334445;            // (m_n - m_p)/m_e in the integrands
constexpr double q_limit = 2.5309854091455044;         // the same, for the upper limit only
constexpr double coulomb = 0.045850621150902875;       // 2πα
constexpr double end_weight = 0.5;

struct Point {
    double E, p, eta;
};

template <int P>
inline double integrand(const Point &x, double c, double inv_theta, double inv_theta_nu) {
    const double E = x.E;
    if constexpr (P == 1) {
        const double q = q_np - E;
        return x.eta * x.p * (E + c) * (q * q) /
               ((1.0 - bbn::exp(-x.eta)) * (1.0 + bbn::exp(-E * inv_theta)) *
                (1.0 + bbn::exp(-q * inv_theta_nu)));
    } else if constexpr (P == 2) {
        const double q = q_np + E;
        return x.p * (E - c) * (q * q) /
               ((1.0 + bbn::exp(E * inv_theta)) * (1.0 + bbn::exp(-q * inv_theta_nu)));
    } else if constexpr (P == 3) {
        const double q = q_np + E;
        return x.eta * x.p * (E - c) * (q * q) /
               ((1.0 - bbn::exp(-x.eta)) * (1.0 + bbn::exp(-E * inv_theta)) *
                (1.0 + bbn::exp(q * inv_theta_nu)));
    } else {
        const double q = q_np - E;
        return x.eta * x.p * (E + c) * (q * q) /
               ((bbn::exp(x.eta) - 1.0) * (1.0 + bbn::exp(E * inv_theta)) *
                (1.0 + bbn::exp(q * inv_theta_nu)));
    }
}

template <int P>
double trapezoid(int n, double h, double c, double theta, double theta_nu) {
    const double inv_theta = 1.0 / theta;
    const double inv_theta_nu = 1.0 / theta_nu;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        Point x;
        x.E = 1.0 + i * h;
        x.p = std::sqrt(x.E * x.E - 1.0);
        x.eta = coulomb / (x.p / x.E);
        double v = integrand<P>(x, c, inv_theta, inv_theta_nu);
        if (i == n) v *= end_weight;
        sum += v;
    }
    return sum * h;
}

}  // namespace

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
    const double c = energy_offset;
    switch (ptype) {
        case 1: *result = trapezoid<1>(n_points, h, c, theta, theta_nu); break;
        case 2: *result = trapezoid<2>(n_points, h, c, theta, theta_nu); break;
        case 3: *result = trapezoid<3>(n_points, h, c, theta, theta_nu); break;
        case 4: *result = trapezoid<4>(n_points, h, c, theta, theta_nu); break;
        default: *result = 0.0 * h; break;  // no points: the empty sum times the step
    }
    return 0;
}

}  // namespace bbn::weak

extern "C" BBN_EXPORT int rate_pn_enu_checked(int ptype, int n_points, double T9, double Tnu9,
                                             double energy_offset, double *result,
                                             char *message, int message_size) {
    bbn::Diagnostic diag;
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
