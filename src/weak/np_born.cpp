// SPDX-License-Identifier: BSD-3-Clause
// The converged Born n<->p rates, and the factor by which a neutrino
// temperature other than the standard history's changes them.
//
// The four integrands are those of rate_pn_enu with no energy offset
// (np_integral.cpp), integrated over the whole range 1 <= E < inf instead of
// a trapezoid on a fixed grid.  In the momentum p = sqrt(E^2 - 1) of the
// charged lepton (dE = p/E dp) each integrand is p^2 times a smooth factor:
//
//   1: p^2 (Q-E)^2 eta/(1 - e^-eta) / [(1 + e^(-E/theta)) (1 + e^(-(Q-E)/theta_nu))]
//   2: p^2 (Q+E)^2                  / [(1 + e^( E/theta)) (1 + e^(-(Q+E)/theta_nu))]
//   3: p^2 (Q+E)^2 eta/(1 - e^-eta) / [(1 + e^(-E/theta)) (1 + e^( (Q+E)/theta_nu))]
//   4: p^2 (Q-E)^2 eta/(e^eta - 1)  / [(1 + e^( E/theta)) (1 + e^( (Q-E)/theta_nu))]
//
// The rule is Gauss-Legendre of 12 points on panels.  Near p = 0 the
// Coulomb factor of eta = 2 pi alpha E/p is not analytic (its poles crowd
// onto p = 0 along the imaginary axis), so the panels there shrink by 4
// towards 0, down to [0, 1e-6], which holds under 1e-12 of each integral.  Beyond, the Fermi
// factors vary on the scales theta and theta_nu (poles pi theta apart from the real axis): panels
// of at most four times the smaller scale keep each panel's error near 1e-13.  The range ends at E
// = Q + 50 max(theta, theta_nu), past which every integrand has fallen by e^-50.
#include <algorithm>
#include <array>
#include <cmath>

#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "math/cbrt.h"
#include "math/exp.h"
#include "math/expm1.h"
#include "util/export.h"
#include "weak/weak.h"

namespace bbn::weak {

namespace {

constexpr double pi = 3.141592653589793;

// clang-format off
// The 12-point Gauss-Legendre rule on [-1, 1]: nodes +-x_k, weights w_k.
constexpr std::array<double, 6> nodes12 = {
    0.1252334085114689154724414, 0.3678314989981801937526915, 0.5873179542866174472967024,
    0.7699026741943046870368938, 0.9041172563704748566784659, 0.9815606342467192506905491};
constexpr std::array<double, 6> weights12 = {
    0.2491470458134027850005624, 0.2334925365383548087608499, 0.2031674267230659217490645,
    0.1600783285433462263346525, 0.1069393259953184309602547, 0.0471753363865118271946160};
// The 10-point rule, for the pair gas.
constexpr std::array<double, 5> nodes10 = {0.14887433898163121088, 0.43339539412924719080,
                                           0.67940956829902440623, 0.86506336668898451073,
                                           0.97390652851717172008};
constexpr std::array<double, 5> weights10 = {0.29552422471475287017, 0.26926671930999635509,
                                             0.21908636251598204400, 0.14945134915058059315,
                                             0.066671344308688137594};
// clang-format on

constexpr double first_edge = 1e-6;   // the first panel: [0, 1e-6], under 1e-12 of each integral
constexpr double panel_scales = 4.0;  // the widest panel, in the smaller of theta, theta_nu
constexpr double tail_scales = 50.0;  // the range, past Q, in the larger one
constexpr int most_panels = 4000;     // a bound on the work for extreme ratios of the two

// The four integrands at p, into v[0..3].
void integrands(double p, double theta, double theta_nu, double v[4]) {
    const double E = std::sqrt(1.0 + p * p);
    const double eta = coulomb * E / p;
    const double p2 = p * p;
    const double a = bbn::exp(-E / theta);              // e^(-E/theta)
    const double electron_out = 1.0 / (1.0 + a);        // 1/(1 + e^(-E/theta))
    const double electron_in = a * electron_out;        // 1/(1 + e^(E/theta))
    const double attractive = eta / -bbn::expm1(-eta);  // eta/(1 - e^-eta)
    const double repulsive = eta / bbn::expm1(eta);     // eta/(e^eta - 1)
    const double above = (q_np + E) / theta_nu;         // > 0
    const double c = bbn::exp(-above);
    const double above_out = 1.0 / (1.0 + c);    // 1/(1 + e^(-(Q+E)/theta_nu))
    const double above_in = c * above_out;       // 1/(1 + e^((Q+E)/theta_nu))
    const double below = (q_np - E) / theta_nu;  // either sign
    const double d = bbn::exp(-std::fabs(below));
    const double near = 1.0 / (1.0 + d), far = d * near;
    const double below_out = below >= 0.0 ? near : far;  // 1/(1 + e^(-(Q-E)/theta_nu))
    const double below_in = below >= 0.0 ? far : near;   // 1/(1 + e^((Q-E)/theta_nu))
    const double minus2 = (q_np - E) * (q_np - E), plus2 = (q_np + E) * (q_np + E);
    v[0] = p2 * minus2 * attractive * electron_out * below_out;
    v[1] = p2 * plus2 * electron_in * above_out;
    v[2] = p2 * plus2 * attractive * electron_out * above_in;
    v[3] = p2 * minus2 * repulsive * electron_in * below_in;
}

void add_panel(double lo, double hi, double theta, double theta_nu, double sums[4]) {
    const double half = 0.5 * (hi - lo), mid = 0.5 * (hi + lo);
    for (std::size_t k = 0; k < nodes12.size(); ++k) {
        double left[4], right[4];
        integrands(mid - half * nodes12[k], theta, theta_nu, left);
        integrands(mid + half * nodes12[k], theta, theta_nu, right);
        for (int j = 0; j < 4; ++j) sums[j] += half * weights12[k] * (left[j] + right[j]);
    }
}

}  // namespace

void born_integrals(double theta, double theta_nu, double integrals[4]) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    const double E_end = q_np + tail_scales * std::max(theta, theta_nu);
    const double p_end = std::sqrt(E_end * E_end - 1.0);
    const double widest = panel_scales * std::min(theta, theta_nu);
    // The first panel is [0, first_edge]; from p on a panel is at most 3p
    // wide (the Coulomb factor), at most max(0.5, p) (E(p) = sqrt(1 + p^2)
    // has its branch points at p = +-i) and at most `widest` (the Fermi
    // factors).  A bound on their number bounds the work for far-apart
    // scales.
    double p = first_edge;
    add_panel(0.0, p, theta, theta_nu, sums);
    for (int k = 1; k < most_panels && p < p_end; ++k) {
        const double width = std::min({widest, 3.0 * p, std::max(0.5, p)});
        const double next = k + 1 == most_panels ? p_end : std::min(p_end, p + width);
        add_panel(p, next, theta, theta_nu, sums);
        p = next;
    }
    for (int j = 0; j < 4; ++j) integrals[j] = sums[j];
}

// T_nu / T of the standard history: the neutrinos decoupled before the pairs
// annihilated, so T_nu a is constant while the photon-pair plasma keeps its
// entropy s = (rho + P)/T, and T_nu^3 = T^3 s / (s/T^3 of massless pairs,
// 11 pi^2 / 45).  The pairs' rho + P by the 10-point rule on 14 panels of
// v = sqrt((E - m)/T) over [0, 7], as the generator of the standard table
// makes them (with z = m/T, y = E/T = v^2 + z, q = p/T = v sqrt(v^2 + 2z)):
//   (rho + P)/T^4 = (4/2pi^2) e^-z Int 2v q (y^2 + q^2/3) e^-v^2 / (1 + e^-y) dv,
// where e^-y = e^-v^2 e^-z: the rule's nodes, weights and e^-v^2 are made
// once (constants), so a temperature costs one exponential.
namespace {

constexpr int pair_panels = 14;
constexpr double pair_v_end = 7.0;
constexpr int pair_points = pair_panels * 2 * static_cast<int>(nodes10.size());

struct PairRule {
    std::array<double, pair_points> v, weight, gauss;  // node, weight, e^-v^2
};

PairRule make_pair_rule() {
    PairRule rule{};
    const double half = 0.5 * pair_v_end / pair_panels;
    int k = 0;
    for (int j = 0; j < pair_panels; ++j) {
        const double mid = (2 * j + 1) * half;
        for (std::size_t i = 0; i < nodes10.size(); ++i) {
            for (const double v : {mid - half * nodes10[i], mid + half * nodes10[i]}) {
                rule.v[k] = v;
                rule.weight[k] = half * weights10[i];
                rule.gauss[k] = bbn::exp(-v * v);
                ++k;
            }
        }
    }
    return rule;
}

}  // namespace

double standard_neutrino_ratio(double T_MeV) {
    constexpr double electron_mass_MeV = 0.5109989461;
    constexpr double photons = 4.0 * pi * pi / 45.0;    // (rho + P)/T^4 of photons
    constexpr double massless = 11.0 * pi * pi / 45.0;  // of photons and massless pairs
    constexpr double pairs = 4.0 / (2.0 * pi * pi);     // g / (2 pi^2)
    static const PairRule rule = make_pair_rule();
    const double z = electron_mass_MeV / T_MeV;
    const double boltzmann = bbn::exp(-z);
    double sum = 0.0;
    for (int k = 0; k < pair_points; ++k) {
        const double v = rule.v[k], w = v * v, y = w + z, q = v * std::sqrt(w + 2.0 * z);
        sum += rule.weight[k] * 2.0 * v * q * (y * y + q * q / 3.0) * rule.gauss[k] /
               (1.0 + rule.gauss[k] * boltzmann);
    }
    return bbn::cbrt((photons + pairs * boltzmann * sum) / massless);
}

NpCorrection neutrino_correction(double T_MeV, double Tnu_MeV) {
    constexpr double highest = highest_t9 * HOST_MEV_PER_T9;
    if (!(T_MeV > 0.0 && T_MeV <= highest && Tnu_MeV > 0.0 && Tnu_MeV <= highest))
        return {1.0, 1.0};
    const double standard = T_MeV * standard_neutrino_ratio(T_MeV);
    if (std::fabs(Tnu_MeV - standard) <= standard_tolerance * standard) return {1.0, 1.0};
    const double theta = T_MeV / HOST_MEV_PER_T9 * boltzmann_per_t9 / electron_mass;
    const double to_theta = theta / T_MeV;
    double here[4], there[4];
    born_integrals(theta, Tnu_MeV * to_theta, here);
    born_integrals(theta, standard * to_theta, there);
    return {(here[0] + here[1]) / (there[0] + there[1]),
            (here[2] + here[3]) / (there[2] + there[3])};
}

}  // namespace bbn::weak

extern "C" BBN_EXPORT void rate_pn_born(double T9, double Tnu9, double *born) {
    using namespace bbn::weak;
    if (!(T9 > 0.0 && T9 <= highest_t9 && Tnu9 > 0.0 && Tnu9 <= highest_t9)) {
        for (int k = 0; k < RATE_PN_BORN_VALUES; ++k) born[k] = NAN;
        return;
    }
    born_integrals(T9 * boltzmann_per_t9 / electron_mass, Tnu9 * boltzmann_per_t9 / electron_mass,
                   born);
    const double T_MeV = T9 * HOST_MEV_PER_T9;
    born[4] = T9 * standard_neutrino_ratio(T_MeV);
    const NpCorrection correction = neutrino_correction(T_MeV, Tnu9 * HOST_MEV_PER_T9);
    born[5] = correction.np;
    born[6] = correction.pn;
}
