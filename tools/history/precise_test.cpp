// SPDX-License-Identifier: BSD-3-Clause
// The precise thermal history: the QED pressure in its limits, the energy
// the transfers move, the limits its switches give, and N_eff as the
// equations fix it, whatever the start and the step of the integration.
#include "precise.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace bbn::history;

constexpr double pi = 3.141592653589793;
const double e2 = 4.0 * pi * fine_structure;

double rel(double a, double b) { return std::fabs(a / b - 1.0); }

// ---- the QED pressure ------------------------------------------------------

// Massless pairs: P2 = -(5/288) e^2 T^4, P3 = e^3 T^4 / (36 sqrt(3) pi), and
// rho_int = -P + T P' = 3 P; at T = 1e4 m_e the mass enters at ~1e-8.
TEST(QedPressure, MasslessLimits) {
    const double T = 1e4 * electron_mass, T4 = T * T * T * T;
    const QedPressure p2 = qed_pressure(T, 2), p3 = qed_pressure(T, 3);
    EXPECT_LT(rel(p2.P / (e2 * T4), -5.0 / 288.0), 1e-7);
    EXPECT_LT(rel(-p2.P / T4, 5.0 * pi * fine_structure / 72.0), 1e-7);
    const double plasmon = p3.P - p2.P;
    EXPECT_LT(rel(plasmon / (e2 * std::sqrt(e2) * T4), 1.0 / (36.0 * std::sqrt(3.0) * pi)), 1e-7);
    EXPECT_LT(rel(plasmon / T4, 1.4176e-4), 1e-4);
    for (const QedPressure &p : {p2, p3}) {
        EXPECT_LT(rel(-p.P + T * p.dP_dT, 3.0 * p.P), 1e-7);
        EXPECT_LT(rel(T * T * p.d2P_dT2, 12.0 * p.P), 1e-7);
    }
    const QedPressure none = qed_pressure(T, 0);
    EXPECT_EQ(none.P, 0.0);
    EXPECT_EQ(none.dP_dT, 0.0);
    EXPECT_EQ(none.d2P_dT2, 0.0);
}

// The derivatives taken under the integrals against differences of P, from
// relativistic pairs through annihilation.
TEST(QedPressure, DerivativesMatchDifferences) {
    for (int order : {2, 3}) {
        for (double T : {20.0, 2.0, 0.5, 0.2, 0.05, 0.02}) {
            SCOPED_TRACE(std::to_string(order) + " " + std::to_string(T));
            const double h = 2e-5 * T;
            const QedPressure p = qed_pressure(T, order);
            const QedPressure up = qed_pressure(T + h, order), down = qed_pressure(T - h, order);
            EXPECT_LT(rel(p.dP_dT, (up.P - down.P) / (2.0 * h)), 1e-6);
            EXPECT_LT(rel(p.d2P_dT2, (up.dP_dT - down.dP_dT) / (2.0 * h)), 1e-6);
        }
    }
}

// Once the pairs are gone both orders fall off like e^(-m/T) (at least).
TEST(QedPressure, VanishesAfterAnnihilation) {
    for (int order : {2, 3}) {
        const double z = 40.0, T = electron_mass / z;
        EXPECT_LT(std::fabs(qed_pressure(T, order).P) / (T * T * T * T), std::exp(-z));
        EXPECT_EQ(qed_pressure(electron_mass / 800.0, order).P, 0.0);
    }
}

// ---- the energy transfers --------------------------------------------------

constexpr TransferRates both_rates[] = {TransferRates::exact, TransferRates::massless};

// Equal temperatures move nothing; the flavour exchange keeps the
// neutrinos' energy: C_e + (N - 1) C_mu holds only the plasma's terms.
TEST(EnergyTransfer, ExchangeConservesTheNeutrinosEnergy) {
    for (const TransferRates rates : both_rates) {
        SCOPED_TRACE(static_cast<int>(rates));
        const Transfer equal = energy_transfer(3.0, 3.0, 3.0, 3.0, rates);
        EXPECT_EQ(equal.nue, 0.0);
        EXPECT_EQ(equal.numu, 0.0);
        for (double species : {1.0, 3.0, 4.5}) {
            const double T = 1.0, Te = 0.97, Tm = 0.95;
            const Transfer c = energy_transfer(T, Te, Tm, species, rates);
            // the same without the exchange: T_numu = T_nue in the flavour term
            const Transfer plasma_only_e = energy_transfer(T, Te, Te, 1.0, rates);
            const Transfer plasma_only_mu = energy_transfer(T, Tm, Tm, 1.0, rates);
            EXPECT_LT(rel(c.nue + (species - 1.0) * c.numu,
                          plasma_only_e.nue + (species - 1.0) * plasma_only_mu.numu),
                      1e-14);
            // at equal neutrino temperatures the charged current heats nu_e more
            EXPECT_GT(plasma_only_e.nue, 2.0 * plasma_only_e.numu);
        }
    }
}

// 32 C G_F^2 T^9 / pi^5 for e+e- -> nu nubar into cold neutrinos, with
// C = 4 (g_L^2 + g_R^2) of the tree-level couplings and the factor f_a.
TEST(EnergyTransfer, AnnihilationIntoColdNeutrinos) {
    const double T = 2.0, s = weak_mixing;
    const double gL = 0.5 + s, gR = s;
    const double want = 32.0 * annihilation_factor * 4.0 * (gL * gL + gR * gR) * fermi_constant *
                        fermi_constant * std::pow(T, 9) / std::pow(pi, 5);
    EXPECT_LT(rel(energy_transfer(T, 1e-30, 1e-30, 1.0, TransferRates::massless).nue, want), 1e-13);
}

// The exact rates are the massless forms with the low-energy couplings times
// the electron-mass factors of each flavour at its own T_nu/T.
TEST(EnergyTransfer, ExactRatesCarryTheFactorsOfEachFlavour) {
    const double T = 0.4, Te = 0.37, Tm = 0.36,
                 scale = fermi_constant * fermi_constant / std::pow(pi, 5);
    const auto form = [T](double Tnu, const TransferFactors &S) {
        return 32.0 * annihilation_factor * S.annihilation * (std::pow(T, 9) - std::pow(Tnu, 9)) +
               56.0 * scattering_factor * S.scattering * std::pow(T * Tnu, 4) * (T - Tnu);
    };
    const double z = electron_mass / T, gR = coupling_right;
    const double ge = coupling_left_e, gm = coupling_left_mu;
    // one species, and T_numu = T_nue in each: no flavour exchange
    const Transfer c = {energy_transfer(T, Te, Te, 1.0, TransferRates::exact).nue,
                        energy_transfer(T, Tm, Tm, 1.0, TransferRates::exact).numu};
    EXPECT_LT(rel(c.nue, scale * 4.0 * (ge * ge + gR * gR) *
                             form(Te, transfer_factors(z, Te / T, ge, gR))),
              1e-12);
    EXPECT_LT(rel(c.numu, scale * 4.0 * (gm * gm + gR * gR) *
                              form(Tm, transfer_factors(z, Tm / T, gm, gR))),
              1e-12);
    // the electron's mass lowers the heating at m_e/T ~ 1.3
    const Transfer massless = energy_transfer(T, Te, Te, 1.0, TransferRates::massless);
    EXPECT_LT(c.nue, 0.95 * massless.nue);
}

// ---- the electron-mass factors ---------------------------------------------

// The factors at T_nu = T against an independent integration of the exact
// collision integrals (g_L,e = 0.727, g_L,mu = -0.273, g_R = 0.233).  Its
// nu_e annihilation factors below 0.5 MeV are lower than these by up to
// 0.007: the table's integrals reproduce the closed form of the
// Maxwell-Boltzmann rate with the electron's mass and the couplings' cross
// term to 1e-8 (scripts/reference/transfer_table.py --check), and the
// history they make gives that integration's N_eff (ExactRatesGiveTheFieldsNeff).
TEST(TransferFactors, AgainstAnIndependentIntegration) {
    struct Case {
        double T_MeV, nue_a, nue_s, numu_a, numu_s, nue_a_tolerance;
    };
    const Case cases[] = {
        {1.0, 0.9936, 0.960, 0.968, 0.971, 2e-3},
        {0.5, 0.9703, 0.853, 0.875, 0.889, 2e-3},
        {0.3, 0.8936, 0.659, 0.685, 0.726, 4e-3},
        {0.2, 0.7052, 0.422, 0.422, 0.501, 7e-3},
    };
    const double m = 0.51099895;  // the integration's m_e, MeV
    for (const Case &c : cases) {
        SCOPED_TRACE(c.T_MeV);
        const TransferFactors e =
            transfer_factors(m / c.T_MeV, 1.0, coupling_left_e, coupling_right);
        const TransferFactors mu =
            transfer_factors(m / c.T_MeV, 1.0, coupling_left_mu, coupling_right);
        EXPECT_NEAR(e.annihilation, c.nue_a, c.nue_a_tolerance);
        EXPECT_NEAR(e.scattering, c.nue_s, 2e-3);
        EXPECT_NEAR(mu.annihilation, c.numu_a, 2e-3);
        EXPECT_NEAR(mu.scattering, c.numu_s, 2e-3);
    }
}

// The same factors against a second integration, with no code in common
// with the table's generator (pair phase-space tensors of the electrons and
// of the neutrinos contracted with the matrix element, the T_nu derivative
// taken analytically, converged to 1e-5 and confirmed by a direct
// five-dimensional integration): it agrees with the table's annihilation
// factors to 2e-4, where the one above is low, and with its scattering
// factors to 4e-4 (the two integrations' scattering factors differ by
// 2-3e-4 throughout).
TEST(TransferFactors, AgainstASecondIndependentIntegration) {
    struct Case {
        double T_MeV, nue_a, nue_s, numu_a, numu_s;
    };
    const Case cases[] = {
        {1.0, 0.993937, 0.959717, 0.967830, 0.971180},
        {0.5, 0.971710, 0.852616, 0.875495, 0.889652},
        {0.3, 0.897392, 0.658471, 0.685669, 0.726223},
        {0.2, 0.711802, 0.422046, 0.423858, 0.501366},
    };
    const double m = 0.51099895;  // MeV
    for (const Case &c : cases) {
        SCOPED_TRACE(c.T_MeV);
        const TransferFactors e =
            transfer_factors(m / c.T_MeV, 1.0, coupling_left_e, coupling_right);
        const TransferFactors mu =
            transfer_factors(m / c.T_MeV, 1.0, coupling_left_mu, coupling_right);
        EXPECT_NEAR(e.annihilation, c.nue_a, 2e-4);
        EXPECT_NEAR(e.scattering, c.nue_s, 4e-4);
        EXPECT_NEAR(mu.annihilation, c.numu_a, 2e-4);
        EXPECT_NEAR(mu.scattering, c.numu_s, 4e-4);
    }
}

// Between the table's points the interpolation keeps to the integrals: the
// generator's values at points off its grid (nu_e's S_a, S_s, nu_mu's).
TEST(TransferFactors, InterpolationKeepsToTheIntegrals) {
    struct Case {
        double z, r, nue_a, nue_s, numu_a, numu_s;
    };
    const Case cases[] = {
        {0.537, 0.93, 0.993559, 0.954206, 0.962882, 0.967664},
        {1.234, 0.83, 0.950443, 0.784298, 0.801487, 0.840496},
        {2.55, 0.71, 0.647272, 0.390095, 0.360010, 0.486454},
        {3.07, 0.999, 0.567264, 0.307325, 0.290528, 0.381188},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.r));
        const TransferFactors e = transfer_factors(c.z, c.r, coupling_left_e, coupling_right);
        const TransferFactors mu = transfer_factors(c.z, c.r, coupling_left_mu, coupling_right);
        EXPECT_LT(rel(e.annihilation, c.nue_a), 3e-5);
        EXPECT_LT(rel(e.scattering, c.nue_s), 3e-5);
        EXPECT_LT(rel(mu.annihilation, c.numu_a), 3e-5);
        EXPECT_LT(rel(mu.scattering, c.numu_s), 3e-5);
    }
}

// Massless electrons: the exact Fermi-Dirac integrals over the forms with
// f_a = 0.884, f_s = 0.829 (0.8841 and 0.8287 exactly).  Past z = 20 the
// pairs are gone; T_nu/T outside the table is held to its ends.
TEST(TransferFactors, Limits) {
    const TransferFactors massless = transfer_factors(0.0, 1.0, coupling_left_e, coupling_right);
    EXPECT_NEAR(massless.annihilation, 0.8841 / 0.884, 1e-4);
    EXPECT_NEAR(massless.scattering, 0.8287 / 0.829, 1e-4);
    const TransferFactors gone = transfer_factors(20.5, 0.8, coupling_left_e, coupling_right);
    EXPECT_EQ(gone.annihilation, 0.0);
    EXPECT_EQ(gone.scattering, 0.0);
    const TransferFactors last = transfer_factors(20.0, 0.8, coupling_left_e, coupling_right);
    EXPECT_GT(last.annihilation, 0.0);
    EXPECT_LT(last.scattering, 1e-6);
    const auto same = [](const TransferFactors &a, const TransferFactors &b) {
        return a.annihilation == b.annihilation && a.scattering == b.scattering;
    };
    EXPECT_TRUE(same(transfer_factors(1.0, 1.2, coupling_left_e, coupling_right),
                     transfer_factors(1.0, 1.0, coupling_left_e, coupling_right)));
    EXPECT_TRUE(same(transfer_factors(1.0, 0.3, coupling_left_e, coupling_right),
                     transfer_factors(1.0, 0.65, coupling_left_e, coupling_right)));
    // the mass only lowers the rates, more the colder the plasma
    double previous = 2.0;
    for (double z = 0.25; z <= 20.0; z += 0.25) {
        const double S = transfer_factors(z, 0.9, coupling_left_mu, coupling_right).annihilation;
        EXPECT_LT(S, previous) << z;
        previous = S;
    }
}

// d(rho_tot)/dN + 3 (rho_tot + P_tot) = 0 along the flow: the energy one
// sector gains the others lose, whatever the temperatures.  The rate of
// rho_tot is taken by differences along the flow, independently of how the
// rates were formed.
TEST(EnergyTransfer, TotalEnergyIsConserved) {
    PreciseModel model;
    model.extra_radiation = 0.7;
    model.dark_aT = 1.1;
    for (int order : {0, 3}) {
        model.qed_order = order;
        for (const PreciseState &y :
             {PreciseState{2.0, 1.9, 1.85, 0.0}, PreciseState{0.6, 0.5, 0.45, 0.0},
              PreciseState{0.1, 0.08, 0.075, 0.0}}) {
            SCOPED_TRACE(std::to_string(order) + " " + std::to_string(y[0]));
            const double log_a = 0.3, eps = 1e-5;
            const PreciseRates r = precise_rates(model, log_a, y);
            PreciseState up = y, down = y;
            for (int k = 0; k < 3; ++k) {
                up[k] += eps * r.d_dN[k];
                down[k] -= eps * r.d_dN[k];
            }
            const double rate = (precise_rates(model, log_a + eps, up).rho -
                                 precise_rates(model, log_a - eps, down).rho) /
                                (2.0 * eps);
            EXPECT_LT(std::fabs(rate + 3.0 * (r.rho + r.pressure)) / r.rho, 1e-8);
        }
    }
}

// ---- the chemical potentials -------------------------------------------------

// F_k(eta) = Int x^k / (e^(x - eta) + 1) dx by Simpson's rule, to 1e-13.
double fermi_integral(int k, double eta) {
    const int n = 200000;  // even
    const double top = 80.0, h = top / n;
    const auto f = [k, eta](double x) { return std::pow(x, k) / (std::exp(x - eta) + 1.0); };
    double sum = f(0.0) + f(top);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(i * h);
    return sum * h / 3.0;
}

// The series of the Fermi-Dirac gas against its integrals; at eta = 0 the
// gas of precise.h, rho = (7 pi^2/120) T^4.
TEST(NeutrinoGas, SeriesMatchTheIntegrals) {
    const NeutrinoGas zero = neutrino_gas(0.0);
    EXPECT_LT(rel(zero.rho, 7.0 * pi * pi / 120.0), 1e-15);
    EXPECT_LT(rel(zero.n, 1.5 * 1.2020569031595942 / (pi * pi)), 1e-15);
    for (double eta : {-0.08, -0.01, 0.03}) {
        SCOPED_TRACE(eta);
        const NeutrinoGas g = neutrino_gas(eta);
        const double pi2 = pi * pi;
        EXPECT_LT(rel(g.n, fermi_integral(2, eta) / pi2), 1e-10);
        EXPECT_LT(rel(g.rho, fermi_integral(3, eta) / pi2), 1e-10);
        EXPECT_LT(rel(g.dn_deta, 2.0 * fermi_integral(1, eta) / pi2), 1e-10);
        EXPECT_LT(rel(g.drho_deta, 3.0 * fermi_integral(2, eta) / pi2), 1e-10);
    }
}

// At mu = 0 the energies are those without the chemical potentials; the
// exchange between the flavours keeps the neutrinos' energy and number; in
// equilibrium nothing moves.
TEST(TransferWithNumbers, ReducesAndConserves) {
    for (const TransferRates rates : both_rates) {
        SCOPED_TRACE(static_cast<int>(rates));
        const double T = 0.8, Te = 0.77, Tm = 0.76;
        const Transfer plain = energy_transfer(T, Te, Tm, 3.0, rates);
        const TransferWithNumbers zero = transfer_with_numbers(T, Te, Tm, 0.0, 0.0, 3.0, rates);
        EXPECT_LT(rel(zero.nue, plain.nue), 1e-13);
        EXPECT_LT(rel(zero.numu, plain.numu), 1e-13);
        const TransferWithNumbers equal = transfer_with_numbers(T, T, T, 0.0, 0.0, 3.0, rates);
        EXPECT_EQ(equal.nue_number, 0.0);
        EXPECT_EQ(equal.numu_number, 0.0);
        for (double species : {1.0, 3.0}) {
            const double ee = -0.01, em = -0.004;
            const TransferWithNumbers c = transfer_with_numbers(T, Te, Tm, ee, em, species, rates);
            const TransferWithNumbers e = transfer_with_numbers(T, Te, Te, ee, ee, 1.0, rates);
            const TransferWithNumbers m = transfer_with_numbers(T, Tm, Tm, em, em, 1.0, rates);
            EXPECT_LT(rel(c.nue + (species - 1.0) * c.numu, e.nue + (species - 1.0) * m.numu),
                      1e-13);
            EXPECT_LT(rel(c.nue_number + (species - 1.0) * c.numu_number,
                          e.nue_number + (species - 1.0) * m.numu_number),
                      1e-13);
        }
        // the pairs made carry 4 T each at m_e = 0 under Maxwell-Boltzmann
        // statistics: energy over number of the annihilation into cold
        // neutrinos, with the factors f_a, f_n and their S
        if (rates == TransferRates::massless) {
            const TransferWithNumbers cold =
                transfer_with_numbers(T, 1e-30, 1e-30, 0.0, 0.0, 1.0, rates);
            EXPECT_LT(
                rel(cold.nue / cold.nue_number, 4.0 * T * annihilation_factor / number_factor),
                1e-13);
        }
    }
}

// ---- the histories ---------------------------------------------------------

// A coarser step than the default keeps the tests quick: N_eff does not
// depend on it (IndependentOfStartStepAndRows).
Options precise_options(bool transfer, int qed_order, bool massless_rates = false) {
    Options o;
    o.massless_rates = massless_rates;
    o.rows = 101;
    o.precise_step = 0.025;
    o.neutrino_transfer = transfer;
    o.qed_order = qed_order;
    return o;
}

Late late_of(const Options &options, std::vector<Row> *rows = nullptr) {
    std::vector<Row> scratch;
    std::string error;
    Late late{};
    EXPECT_TRUE(generate_precise(options, rows ? rows : &scratch, &error, nullptr, &late)) << error;
    return late;
}

// What the integration of these equations gives with the massless rates
// (T0 = 20 MeV, to 5 keV): N_eff and T/T_nue, T/T_numu late.  Both off is
// the instantaneous limit, which the rates do not touch.
TEST(PreciseHistory, ReproducesTheModelsFigures) {
    struct Case {
        bool transfer;
        int qed;
        double neff, T_over_nue, T_over_numu;
    };
    const Case cases[] = {
        {false, 0, 3.00000, 1.40102, 1.40102}, {false, 2, 3.01058, 1.39979, 1.39979},
        {false, 3, 3.00964, 1.39990, 1.39990}, {true, 0, 3.03787, 1.39520, 1.39735},
        {true, 2, 3.04815, 1.39403, 1.39617},  {true, 3, 3.04719, 1.39414, 1.39628},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.transfer) + " " + std::to_string(c.qed));
        const Late late = late_of(precise_options(c.transfer, c.qed, true));
        EXPECT_NEAR(late.neff, c.neff, 1e-5);
        EXPECT_NEAR(1.0 / late.Tnue_over_T, c.T_over_nue, 1e-5);
        EXPECT_NEAR(1.0 / late.Tnumu_over_T, c.T_over_numu, 1e-5);
        if (!c.transfer) {
            const Late exact = late_of(precise_options(c.transfer, c.qed));
            EXPECT_EQ(exact.neff, late.neff);
        }
    }
}

// The exact rates with the electron's mass and the low-energy couplings:
// N_eff 3.0442 and late T_nue/T 0.71704, as an independent integration of
// the same equations gets them; the field's full solution of the kinetic
// equations gives 3.0440 +- 0.0002.
TEST(PreciseHistory, ExactRatesGiveTheFieldsNeff) {
    const Late late = late_of(precise_options(true, 3));
    EXPECT_GT(late.neff, 3.0436);
    EXPECT_LT(late.neff, 3.0448);
    EXPECT_GT(late.Tnue_over_T, 0.7168);
    EXPECT_LT(late.Tnue_over_T, 0.7173);
    EXPECT_NEAR(late.neff, 3.04420, 2e-5);
    EXPECT_NEAR(late.Tnue_over_T, 0.717038, 2e-6);
    EXPECT_GT(late.Tnue_over_T, late.Tnumu_over_T);
    // the mass lowers the heating: below the massless rates' 3.04719
    EXPECT_LT(late.neff, late_of(precise_options(true, 3, true)).neff - 0.002);
}

// With both switches off the integration is the instantaneous table, which
// the default model makes in closed form: every column, N_eff = 3.
TEST(PreciseHistory, BothOffIsTheInstantaneousTable) {
    const Options options = precise_options(false, 0);
    std::vector<Row> integrated, closed;
    std::string error;
    const Late late = late_of(options, &integrated);
    ASSERT_TRUE(generate(options, &closed, &error)) << error;
    ASSERT_EQ(integrated.size(), closed.size());
    for (std::size_t i = 0; i < closed.size(); ++i) {
        SCOPED_TRACE(i);
        const Row &a = integrated[i], &b = closed[i];
        EXPECT_EQ(a.T_keV, b.T_keV);
        EXPECT_LT(rel(a.time_s, b.time_s), 1e-10);
        EXPECT_LT(rel(a.dTdt_keV2, b.dTdt_keV2), 1e-10);
        EXPECT_LT(rel(a.Tnu_keV, b.Tnu_keV), 1e-10);
        EXPECT_LT(rel(a.hubble_mev, b.hubble_mev), 1e-10);
        EXPECT_LT(rel(a.eta_ratio_e9, b.eta_ratio_e9), 1e-10);
    }
    EXPECT_NEAR(late.neff, 3.0, 1e-9);
}

// N_eff is what the equations fix, not the integration: starting at 10 or
// 20 MeV, steps of 0.025 or 0.005 in ln T, 101 rows or 1001, a first row
// far above the start (rows there hold T_nu = T).
TEST(PreciseHistory, IndependentOfStartStepAndRows) {
    const Options base = precise_options(true, 3);
    const double neff = late_of(base).neff;
    Options colder = base, finer = base, more_rows = base, hotter = base;
    colder.precise_start_MeV = 10.0;
    finer.precise_step = 0.005;
    more_rows.rows = 1001;
    hotter.T9_high = 1e6;
    EXPECT_NEAR(late_of(colder).neff, neff, 1e-8);
    EXPECT_NEAR(late_of(finer).neff, neff, 1e-9);
    EXPECT_NEAR(late_of(more_rows).neff, neff, 1e-9);
    std::vector<Row> rows;
    EXPECT_NEAR(late_of(hotter, &rows).neff, neff, 1e-9);
    EXPECT_EQ(rows.front().Tnu_keV, rows.front().T_keV);
    // T0's, all coupled above: less heat with the electron's mass in the rates
    EXPECT_NEAR(rows.front().eta_ratio_e9 * 1e-9, 2.7320, 2e-4);
    Options massless = hotter;
    massless.massless_rates = true;
    late_of(massless, &rows);
    EXPECT_NEAR(rows.front().eta_ratio_e9 * 1e-9, 2.7310, 2e-4);
}

// Early the neutrinos follow the plasma, then lag; nu_e stays hotter than
// nu_mu; eta/eta_final starts below 11/4; H late is 1/(2t).
TEST(PreciseHistory, DecouplingAndColumns) {
    Options options = precise_options(true, 3);
    options.rows = 201;
    options.T9_low = 1.0;  // rows every 0.01 in log10 T9 from 100 to 1
    std::vector<Row> rows;
    const Late late = late_of(options, &rows);
    std::map<int, const Row *> at;  // 100 log10(T9) -> row
    for (const Row &r : rows) {
        at[static_cast<int>(std::lround(100.0 * std::log10(r.T_keV / (mev_per_t9 * 1e3))))] = &r;
    }
    const auto lag = [&](double T_mev) {
        const int key = static_cast<int>(std::lround(100.0 * std::log10(T_mev / mev_per_t9)));
        const Row &r = *at.at(key);
        return 1.0 - r.Tnu_keV / r.T_keV;
    };
    EXPECT_LT(lag(5.0), 2e-5);
    EXPECT_NEAR(lag(1.0), 4e-3, 1e-3);
    EXPECT_LT(rows.front().eta_ratio_e9 * 1e-9, 2.7322);
    EXPECT_GT(rows.front().eta_ratio_e9 * 1e-9, 2.7310);
    EXPECT_GT(late.Tnue_over_T, late.Tnumu_over_T);
    EXPECT_GT(late.Tnumu_over_T, std::cbrt(4.0 / 11.0));
    EXPECT_EQ(late.T_MeV, 1e-3);  // the last row is hotter: run on to 1 keV

    Options massless = options;
    massless.massless_rates = true;
    std::vector<Row> earlier;
    late_of(massless, &earlier);
    EXPECT_LT(earlier.front().eta_ratio_e9 * 1e-9, 2.7315);
    EXPECT_GT(earlier.front().eta_ratio_e9 * 1e-9, 2.7300);

    std::vector<Row> full;
    late_of(precise_options(true, 3), &full);
    const Row &last = full.back();
    EXPECT_LT(rel(2.0 * last.hubble_mev / hbar_mev_s * last.time_s, 1.0), 1e-4);
    EXPECT_LT(rel(last.eta_ratio_e9, 1e9), 1e-12);
}

// Dark radiation adds its amount to the late N_eff in both models (to the
// 1e-9 at which the precise one settles its normalisation);
// it speeds up the expansion, so the neutrinos decouple a little earlier.
TEST(PreciseHistory, ExtraRadiation) {
    for (bool precise : {false, true}) {
        SCOPED_TRACE(precise);
        Options none = precise_options(precise, precise ? 3 : 0);
        Options one = none;
        one.extra_radiation = 1.0;
        std::vector<Row> rows_none, rows_one;
        std::string error;
        Late late_none{}, late_one{};
        ASSERT_TRUE(generate(none, &rows_none, &error, nullptr, 1, &late_none)) << error;
        ASSERT_TRUE(generate(one, &rows_one, &error, nullptr, 1, &late_one)) << error;
        EXPECT_NEAR(late_one.neff - late_one.neff_neutrinos, 1.0, 1e-8);
        EXPECT_GT(rows_one.back().hubble_mev, rows_none.back().hubble_mev);
        if (precise) {
            EXPECT_LT(late_one.neff_neutrinos, late_none.neff_neutrinos - 1e-3);
        } else {
            EXPECT_EQ(late_one.neff_neutrinos, late_none.neff_neutrinos);
        }
    }
}

// The chemical potentials: the heated neutrinos carry more energy than a
// spectrum of zero mu at their number would, so mu/T_nu turns negative,
// about -0.006 for nu_e and -0.003 for nu_mu, and N_eff drops by 0.0006 to
// 3.04362, as an independent integration of the same equations gets them.
// The state's energy is conserved, and the integration does not fix the
// figures.
TEST(PreciseHistory, ChemicalPotentials) {
    Options options = precise_options(true, 3);
    options.chemical_potentials = true;
    const Late late = late_of(options);
    EXPECT_NEAR(late.neff, 3.04362, 2e-5);
    EXPECT_NEAR(late.mu_nue_over_Tnue, -0.0065, 5e-4);
    EXPECT_NEAR(late.mu_numu_over_Tnumu, -0.0029, 3e-4);
    EXPECT_NEAR(late.neff - late_of(precise_options(true, 3)).neff, -0.00058, 3e-5);
    EXPECT_GT(late.Tnue_over_T, 0.7180);  // hotter spectra of fewer neutrinos
    Options colder = options, finer = options;
    colder.precise_start_MeV = 10.0;
    finer.precise_step = 0.005;
    EXPECT_NEAR(late_of(colder).neff, late.neff, 1e-8);
    EXPECT_NEAR(late_of(finer).neff, late.neff, 1e-9);
    EXPECT_EQ(late_of(precise_options(true, 3)).mu_nue_over_Tnue, 0.0);

    PreciseModel model;
    model.chemical_potentials = true;
    for (const PreciseStateMu &y : {PreciseStateMu{2.0, 1.9, 1.85, -0.002, -0.001, 0.0},
                                    PreciseStateMu{0.3, 0.24, 0.23, -0.006, -0.003, 0.0}}) {
        SCOPED_TRACE(y[0]);
        const double log_a = 0.3, eps = 1e-5;
        const PreciseRatesMu r = precise_rates(model, log_a, y);
        PreciseStateMu up = y, down = y;
        for (int k = 0; k < 5; ++k) {
            up[k] += eps * r.d_dN[k];
            down[k] -= eps * r.d_dN[k];
        }
        const double rate = (precise_rates(model, log_a + eps, up).rho -
                             precise_rates(model, log_a - eps, down).rho) /
                            (2.0 * eps);
        EXPECT_LT(std::fabs(rate + 3.0 * (r.rho + r.pressure)) / r.rho, 1e-8);
    }
}

// ---- the bundled table and the command ---------------------------------------

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command's standard error, its table thrown away.
std::string run_for_error(std::vector<const char *> args, int *status) {
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    *status = generate_history_command("gen", static_cast<int>(args.size()), args.data(), out, err);
    std::rewind(err);
    std::string text;
    for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    std::fclose(err);
    return text;
}

// The bundled table and the N_eff its documents and the Python package give.
TEST(PreciseTable, RegeneratesBitForBit) {
    const std::string path = testing::TempDir() + "precise_history_" + std::to_string(getpid());
    int status = -1;
    const std::string report =
        run_for_error({"--precise", "--report", "--output", path.c_str()}, &status);
    EXPECT_EQ(status, 0);
    const std::string shipped_path = std::string(BBNRATES_DATA_DIR) + "/precise_history.txt";
    const std::string fresh = read_file(path), shipped = read_file(shipped_path);
    std::remove(path.c_str());
    ASSERT_FALSE(shipped.empty()) << shipped_path;
    EXPECT_TRUE(fresh == shipped) << "regenerate " << shipped_path;
    EXPECT_EQ(report.rfind("gen: N_eff = 3.044203 (neutrinos 3.044203)", 0), 0u) << report;
}

// FNV-1a, 64 bits, of a text.
std::uint64_t fnv1a(const std::string &text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The massless rates with the tree-level couplings write the table that was
// bundled before the rates had the electron's mass, byte for byte (its
// 123 kB are held by their hash), with its N_eff.
TEST(PreciseTable, MasslessRatesWriteTheEarlierTable) {
    const std::string path = testing::TempDir() + "massless_history_" + std::to_string(getpid());
    int status = -1;
    const std::string report = run_for_error(
        {"--precise", "--massless-rates", "--report", "--output", path.c_str()}, &status);
    EXPECT_EQ(status, 0);
    const std::string fresh = read_file(path);
    std::remove(path.c_str());
    EXPECT_EQ(fresh.size(), 122857u);
    EXPECT_EQ(fnv1a(fresh), 0xb23e76e3156a6178ull);
    EXPECT_EQ(fresh.substr(0, fresh.find('\n')),
              "0.0099473561660682903 8617.3332620000001 -2.8508454445779294e-13 "
              "8617.3268983035796 3.3085435859814641e-20 2730736297.656261");
    EXPECT_EQ(report.rfind("gen: N_eff = 3.047194 (neutrinos 3.047194), T_nue/T = 0.717287", 0), 0u)
        << report;
}

// Every ingredient taken away again: the bundled standard table, byte for byte.
TEST(PreciseTable, AllOffWritesTheStandardTable) {
    const std::string path = testing::TempDir() + "all_off_history_" + std::to_string(getpid());
    int status = -1;
    run_for_error({"--precise", "--no-qed", "--instantaneous-decoupling", "--output", path.c_str()},
                  &status);
    EXPECT_EQ(status, 0);
    const std::string fresh = read_file(path);
    std::remove(path.c_str());
    EXPECT_TRUE(fresh == read_file(std::string(BBNRATES_DATA_DIR) + "/standard_history.txt"));
}

TEST(PreciseCommand, ReportLine) {
    int status = -1;
    EXPECT_EQ(run_for_error({"--rows", "2", "--report"}, &status),
              "gen: N_eff = 3.000000 (neutrinos 3.000000), T_nue/T = 0.713766, "
              "T_numu/T = 0.713766 at T = 0.000861733 MeV\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        run_for_error({"--rows", "2", "--report", "--precise", "--extra-radiation=1"}, &status),
        "gen: N_eff = 4.042634 (neutrinos 3.042634), T_nue/T = 0.716917, "
        "T_numu/T = 0.715973 at T = 0.000861733 MeV\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run_for_error({"--rows", "2", "--report", "--precise", "--extra-radiation=1",
                             "--massless-rates"},
                            &status),
              "gen: N_eff = 4.045427 (neutrinos 3.045427), T_nue/T = 0.717150, "
              "T_numu/T = 0.716103 at T = 0.000861733 MeV\n");
    EXPECT_EQ(status, 0);
    // the chemical potentials late, and the shift of N_eff they make
    EXPECT_EQ(
        run_for_error({"--rows", "2", "--report", "--precise", "--chemical-potentials"}, &status),
        "gen: N_eff = 3.043626 (neutrinos 3.043626), T_nue/T = 0.718093, T_numu/T = "
        "0.716518, mu_nue/T_nue = -0.006460, mu_numu/T_numu = -0.002898 (N_eff -0.000578 "
        "from them) at T = 0.000861733 MeV\n");
    EXPECT_EQ(status, 0);
}

TEST(PreciseCommand, BadSwitches) {
    const std::vector<std::pair<std::vector<const char *>, std::string>> cases = {
        {{"--no-qed"}, "--no-qed needs --precise"},
        {{"--qed-order", "2"}, "--qed-order needs --precise"},
        {{"--instantaneous-decoupling"}, "--instantaneous-decoupling needs --precise"},
        {{"--massless-rates"}, "--massless-rates needs --precise"},
        {{"--chemical-potentials"}, "--chemical-potentials needs --precise"},
        {{"--precise", "--chemical-potentials", "--instantaneous-decoupling"},
         "give either --instantaneous-decoupling or --chemical-potentials"},
        {{"--precise", "--instantaneous-decoupling", "--massless-rates"},
         "give either --instantaneous-decoupling or --massless-rates"},
        {{"--precise", "--massless-rates", "--massless-rates"},
         "option '--massless-rates' given twice"},
        {{"--precise", "--no-qed", "--qed-order", "2"}, "give either --no-qed or --qed-order"},
        {{"--precise", "--qed-order", "1"}, "--qed-order wants 0, 2 or 3, not 1"},
        {{"--precise", "--precise"}, "option '--precise' given twice"},
        {{"--extra-radiation", "-0.5"},
         "--extra-radiation wants a number from 0 to 1000, not -0.5"},
        {{"--extra-radiation", "x"}, "bad value 'x' for --extra-radiation"},
        {{"--precise", "--neutrinos", "0.5"},
         "the precise history wants at least one neutrino species (the electron neutrino), not "
         "0.5"},
    };
    for (const auto &[args, message] : cases) {
        SCOPED_TRACE(message);
        int status = -1;
        EXPECT_EQ(run_for_error(args, &status),
                  "gen: " + message + "\nTry 'gen --help' for the options.\n");
        EXPECT_EQ(status, 2);
    }
}

}  // namespace
