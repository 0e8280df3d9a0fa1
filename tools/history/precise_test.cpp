// SPDX-License-Identifier: BSD-3-Clause
// The precise thermal history: the QED pressure in its limits, the energy
// the transfers move, the limits its switches give, and N_eff as the
// equations fix it, whatever the start and the step of the integration.
#include "precise.h"

#include <unistd.h>

#include <cmath>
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

// Equal temperatures move nothing; the flavour exchange keeps the
// neutrinos' energy: C_e + (N - 1) C_mu holds only the plasma's terms.
TEST(EnergyTransfer, ExchangeConservesTheNeutrinosEnergy) {
    const Transfer equal = energy_transfer(3.0, 3.0, 3.0, 3.0);
    EXPECT_EQ(equal.nue, 0.0);
    EXPECT_EQ(equal.numu, 0.0);
    for (double species : {1.0, 3.0, 4.5}) {
        const double T = 1.0, Te = 0.97, Tm = 0.95;
        const Transfer c = energy_transfer(T, Te, Tm, species);
        // the same without the exchange: T_numu = T_nue in the flavour term
        const Transfer plasma_only_e = energy_transfer(T, Te, Te, 1.0);
        const Transfer plasma_only_mu = energy_transfer(T, Tm, Tm, 1.0);
        EXPECT_LT(rel(c.nue + (species - 1.0) * c.numu,
                      plasma_only_e.nue + (species - 1.0) * plasma_only_mu.numu),
                  1e-14);
        // at equal neutrino temperatures the charged current heats nu_e more
        EXPECT_GT(plasma_only_e.nue, energy_transfer(T, Te, Te, 1.0).numu);
    }
}

// 32 C G_F^2 T^9 / pi^5 for e+e- -> nu nubar into cold neutrinos, with
// C = 4 (g_L^2 + g_R^2) and the factor f_a.
TEST(EnergyTransfer, AnnihilationIntoColdNeutrinos) {
    const double T = 2.0, s = weak_mixing;
    const double gL = 0.5 + s, gR = s;
    const double want = 32.0 * annihilation_factor * 4.0 * (gL * gL + gR * gR) * fermi_constant *
                        fermi_constant * std::pow(T, 9) / std::pow(pi, 5);
    EXPECT_LT(rel(energy_transfer(T, 1e-30, 1e-30, 1.0).nue, want), 1e-13);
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

// ---- the histories ---------------------------------------------------------

// A coarser step than the default keeps the tests quick: N_eff does not
// depend on it (IndependentOfStartStepAndRows).
Options precise_options(bool transfer, int qed_order) {
    Options o;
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

// What the integration of these equations gives (T0 = 20 MeV, to 5 keV):
// N_eff and T/T_nue, T/T_numu late.  Both off is the instantaneous limit.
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
        const Late late = late_of(precise_options(c.transfer, c.qed));
        EXPECT_NEAR(late.neff, c.neff, 1e-5);
        EXPECT_NEAR(1.0 / late.Tnue_over_T, c.T_over_nue, 1e-5);
        EXPECT_NEAR(1.0 / late.Tnumu_over_T, c.T_over_numu, 1e-5);
    }
    const Late all = late_of(precise_options(true, 3));
    EXPECT_NEAR(all.neff, 3.044, 0.004);
    EXPECT_GT(all.Tnue_over_T, 0.7170);
    EXPECT_LT(all.Tnue_over_T, 0.7176);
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
    EXPECT_NEAR(rows.front().eta_ratio_e9 * 1e-9, 2.7310, 2e-4);  // T0's, all coupled above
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
    EXPECT_LT(rows.front().eta_ratio_e9 * 1e-9, 2.7315);
    EXPECT_GT(rows.front().eta_ratio_e9 * 1e-9, 2.7300);
    EXPECT_GT(late.Tnue_over_T, late.Tnumu_over_T);
    EXPECT_GT(late.Tnumu_over_T, std::cbrt(4.0 / 11.0));
    EXPECT_EQ(late.T_MeV, 1e-3);  // the last row is hotter: run on to 1 keV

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
    EXPECT_EQ(report.rfind("gen: N_eff = 3.047194 (neutrinos 3.047194)", 0), 0u) << report;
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
        "gen: N_eff = 4.045427 (neutrinos 3.045427), T_nue/T = 0.717150, "
        "T_numu/T = 0.716103 at T = 0.000861733 MeV\n");
    EXPECT_EQ(status, 0);
}

TEST(PreciseCommand, BadSwitches) {
    const std::vector<std::pair<std::vector<const char *>, std::string>> cases = {
        {{"--no-qed"}, "--no-qed needs --precise"},
        {{"--qed-order", "2"}, "--qed-order needs --precise"},
        {{"--instantaneous-decoupling"}, "--instantaneous-decoupling needs --precise"},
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
