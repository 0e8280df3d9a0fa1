// SPDX-License-Identifier: BSD-3-Clause
#include "history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace bbn::history;

constexpr double pi = 3.141592653589793;
constexpr double hbar_kev_s = hbar_mev_s * 1e3;
const double late_nu_ratio = std::cbrt(4.0 / 11.0);  // T_nu/T after annihilation

double rel(double a, double b) { return std::fabs(a / b - 1.0); }

double temperature_mev(double z) { return electron_mass / z; }

// ---- the e+e- gas ----------------------------------------------------------

// Maxwell-Boltzmann gas of g = 4 at temperature T, z = m/T:
//   P = (g/2pi^2) m^2 T^2 K2(z),  rho = (g/2pi^2) m^2 T (3 T K2(z) + m K1(z)).
PairGas boltzmann(double T) {
    const double m = electron_mass, z = m / T;
    const double k1 = std::cyl_bessel_k(1.0, z), k2 = std::cyl_bessel_k(2.0, z);
    const double c = 4.0 / (2.0 * pi * pi) * m * m * T;
    return {c * (3.0 * T * k2 + m * k1), c * T * k2, 0.0};
}

// Fermi-Dirac as the alternating sum of Boltzmann gases at T/n:
// 1/(e^x + 1) = sum_n (-1)^(n+1) e^(-n x).
PairGas bessel_series(double T) {
    PairGas sum{0.0, 0.0, 0.0};
    for (int n = 1; n <= 400; ++n) {
        const PairGas term = boltzmann(T / n);
        const double sign = n % 2 == 1 ? 1.0 : -1.0;
        sum.rho += sign * term.rho;
        sum.pressure += sign * term.pressure;
        if (term.rho < 1e-18 * sum.rho) break;
    }
    return sum;
}

TEST(PairGas, MatchesBesselSeries) {
    for (double z : {0.3, 1.0, 3.0, 10.0, 30.0, 100.0, 600.0}) {
        SCOPED_TRACE(z);
        const double T = temperature_mev(z);
        const PairGas got = electron_positron(T), want = bessel_series(T);
        EXPECT_LT(rel(got.rho, want.rho), 1e-13);
        EXPECT_LT(rel(got.pressure, want.pressure), 1e-13);
    }
}

// Massless fermions with g = 4 carry 7/8 of the photons' (g = 2) density per
// degree of freedom: rho = 2 (7/8) (pi^2/15) T^4, P = rho/3, drho/dT = 4 rho/T;
// the mass enters at (m/T)^2 = 1e-12.
TEST(PairGas, RelativisticLimit) {
    const double T = temperature_mev(1e-6);
    const double T4 = T * T * T * T;
    const PairGas g = electron_positron(T);
    EXPECT_LT(rel(g.rho, 2.0 * 7.0 / 8.0 * pi * pi / 15.0 * T4), 1e-12);
    EXPECT_LT(rel(g.pressure, g.rho / 3.0), 1e-12);
    EXPECT_LT(rel(g.drho_dT, 4.0 * g.rho / T), 1e-12);
}

// Far below m: n = g (m T / 2pi)^(3/2) e^-z (1 + 15/(8z) + 105/(128 z^2)),
// P = n T, rho = P (z + 3/2 + 15/(8z)); the next terms are ~1e-9 at z = 600.
TEST(PairGas, NonRelativisticLimit) {
    const double z = 600.0, T = temperature_mev(z), m = electron_mass;
    const PairGas g = electron_positron(T);
    const double n = 4.0 * std::pow(m * T / (2.0 * pi), 1.5) * std::exp(-z) *
                     (1.0 + 15.0 / (8.0 * z) + 105.0 / (128.0 * z * z));
    EXPECT_LT(rel(g.pressure, n * T), 1e-8);
    EXPECT_LT(rel(g.rho, g.pressure * (z + 1.5 + 15.0 / (8.0 * z))), 1e-8);
}

// d/dT by the five-point rule, step h.
template <class F>
double derivative(const F &f, double x, double h) {
    return (f(x - 2 * h) - 8 * f(x - h) + 8 * f(x + h) - f(x + 2 * h)) / (12 * h);
}

// drho/dT is its own integral; it must be the derivative of rho, and the
// pressure must obey dP/dT = s = (rho + P)/T at zero chemical potential.
TEST(PairGas, DerivativesAreThermodynamic) {
    for (double z : {0.01, 0.3, 1.0, 3.0, 10.0, 30.0}) {
        SCOPED_TRACE(z);
        const double T = temperature_mev(z), h = 1e-3 * T / (1.0 + z);
        const PairGas g = electron_positron(T);
        const double drho = derivative([](double x) { return electron_positron(x).rho; }, T, h);
        const double dP = derivative([](double x) { return electron_positron(x).pressure; }, T, h);
        EXPECT_LT(rel(g.drho_dT, drho), 1e-9);
        EXPECT_LT(rel((g.rho + g.pressure) / T, dP), 1e-9);
    }
}

// ---- the thermal history ---------------------------------------------------

// The row at T9 exactly: the last row of a table that ends there.
Row row_at(double T9, double neutrino_species = 3.0) {
    Options o;
    o.T9_low = T9;
    o.T9_high = T9 < 100.0 ? 100.0 : 10.0 * T9;
    o.rows = 2;
    o.neutrino_species = neutrino_species;
    std::vector<Row> rows;
    std::string error;
    EXPECT_TRUE(generate(o, &rows, &error)) << error;
    return rows.back();
}

// t T9^2: ~100 s with relativistic pairs (g* = 10.75), ~178 s after
// annihilation (g* = 3.36 with T_nu = (4/11)^(1/3) T).
TEST(History, TimeTemperatureRelation) {
    struct Case {
        double T9, t_T9_squared;
    };
    for (const Case c : {Case{30.0, 100.0}, Case{0.3, 178.0}, Case{0.1, 178.0}, Case{0.03, 178.0},
                         Case{0.01, 178.0}}) {
        SCOPED_TRACE(c.T9);
        EXPECT_LT(rel(row_at(c.T9).time_s * c.T9 * c.T9, c.t_T9_squared), 0.01);
    }
}

TEST(History, TimeAtOneAndThree) {
    EXPECT_LT(rel(row_at(1.0).time_s, 168.0), 0.005);
    EXPECT_LT(rel(row_at(3.0).time_s, 12.7), 0.005);
}

// T_nu/T is 1 while the pairs are relativistic and (4/11)^(1/3) after they
// annihilated; eta/eta_final = (11/4) (T_nu/T)^3 goes from 11/4 to 1.  The
// early departures go as (m/T)^2: 2.4e-4 at T9 = 100.
TEST(History, NeutrinoTemperatureAndDensityRatio) {
    struct Case {
        double T9, nu_ratio, eta_ratio, tolerance;
    };
    for (const Case c :
         {Case{1e4, 1.0, 11.0 / 4.0, 1e-7}, Case{100.0, 1.0, 11.0 / 4.0, 1e-3},
          Case{0.03, late_nu_ratio, 1.0, 1e-9}, Case{0.01, late_nu_ratio, 1.0, 2e-4}}) {
        SCOPED_TRACE(c.T9);
        const Row r = row_at(c.T9);
        EXPECT_LT(rel(r.Tnu_keV / r.T_keV, c.nu_ratio), c.tolerance);
        EXPECT_LT(rel(r.eta_ratio_e9 * 1e-9, c.eta_ratio), c.tolerance);
    }
}

// After annihilation H = 1/(2t) (radiation with constant g*), and the time
// grows as 1/sqrt(rho): without neutrinos by sqrt(1 + 3 (7/8)(4/11)^(4/3)).
TEST(History, NeutrinoSpecies) {
    const Row with = row_at(0.01), without = row_at(0.01, 0.0);
    const double late_hubble_s = with.hubble_mev / hbar_mev_s;
    EXPECT_LT(rel(2.0 * late_hubble_s * with.time_s, 1.0), 1e-5);
    const double nu_share = 3.0 * 7.0 / 8.0 * std::pow(4.0 / 11.0, 4.0 / 3.0);
    EXPECT_LT(rel(without.time_s / with.time_s, std::sqrt(1.0 + nu_share)), 1e-5);
    EXPECT_EQ(without.Tnu_keV, with.Tnu_keV);
    EXPECT_EQ(without.T_keV, with.T_keV);
}

// ---- the shipped table -----------------------------------------------------

const char *const standard_command[] = {"--T9-high", "100",         "--T9-low", "0.01",    "--rows",
                                        "1001",      "--neutrinos", "3",        "--output"};
constexpr int standard_argc = sizeof standard_command / sizeof standard_command[0];

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string shipped_path = std::string(BBNRATES_DATA_DIR) + "/standard_history.txt";

TEST(StandardTable, RegeneratesBitForBit) {
    const std::string path = testing::TempDir() + "standard_history.txt";
    std::vector<const char *> args(standard_command, standard_command + standard_argc);
    args.push_back(path.c_str());
    ASSERT_EQ(
        generate_history_command("gen", static_cast<int>(args.size()), args.data(), stdout, stderr),
        0);
    const std::string fresh = read_file(path), shipped = read_file(shipped_path);
    ASSERT_FALSE(shipped.empty()) << shipped_path;
    EXPECT_TRUE(fresh == shipped) << "regenerate " << shipped_path;
    std::remove(path.c_str());
}

// The table read as the loader reads it, each row "%lf %lf %lf %lf %lf %lf".
std::vector<Row> read_table(const std::string &path) {
    std::vector<Row> rows;
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) return rows;
    Row r;
    while (std::fscanf(in, "%lf %lf %lf %lf %lf %lf", &r.time_s, &r.T_keV, &r.dTdt_keV2, &r.Tnu_keV,
                       &r.hubble_mev, &r.eta_ratio_e9) == 6) {
        rows.push_back(r);
    }
    std::fclose(in);
    return rows;
}

TEST(StandardTable, RowsAndRange) {
    const std::string text = read_file(shipped_path);
    const std::vector<Row> rows = read_table(shipped_path);
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(rows.front().T_keV, 100.0 * mev_per_t9 * 1e3);
    EXPECT_EQ(rows.back().T_keV, 0.01 * mev_per_t9 * 1e3);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_GT(rows[i].time_s, rows[i - 1].time_s) << i;
        ASSERT_LT(rows[i].T_keV, rows[i - 1].T_keV) << i;
        // log-spaced: T9 falls by 10^(1/250) a row
        ASSERT_LT(rel(rows[i - 1].T_keV / rows[i].T_keV, std::pow(10.0, 0.004)), 1e-12) << i;
    }
}

// The derivative columns against the time and temperature columns of a
// freshly generated standard table, by differences of neighbouring rows in
// ln t (error ~ the row step squared):
//   dT/dt = (T/t) dlnT/dlnt in keV/s = column 2 / hbar(keV s),
//   H = -dlnT_nu/dt (T_nu a = const) in 1/s = column 4 / hbar(MeV s).
TEST(StandardTable, DerivativeColumnsMatchDifferences) {
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(generate(Options{}, &rows, &error)) << error;
    ASSERT_EQ(rows.size(), 1001u);
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const Row &a = rows[i - 1], &r = rows[i], &b = rows[i + 1];
        const double dlnt = std::log(b.time_s / a.time_s);
        const double dTdt = r.T_keV / r.time_s * std::log(b.T_keV / a.T_keV) / dlnt;
        const double hubble = -std::log(b.Tnu_keV / a.Tnu_keV) / dlnt / r.time_s;
        ASSERT_LT(rel(r.dTdt_keV2 / hbar_kev_s, dTdt), 1e-4) << i;
        ASSERT_LT(rel(r.hubble_mev / hbar_mev_s, hubble), 1e-4) << i;
    }
}

// ---- the command -----------------------------------------------------------

int run(std::vector<const char *> args) {
    return generate_history_command("bbnrates_generate_history", static_cast<int>(args.size()),
                                    args.data(), stdout, stderr);
}

std::string usage() {
    std::FILE *out = std::tmpfile();
    const char *help[] = {"--help"};
    EXPECT_EQ(generate_history_command("bbnrates_generate_history", 1, help, out, stderr), 0);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

TEST(Command, HelpShowsUsage) {
    const std::string text = usage();
    // the synopsis wrapped under the program's name
    EXPECT_EQ(
        text.rfind("usage: bbnrates_generate_history [--T9-high X] [--T9-low X] [--rows N]\n"
                   "                                 [--neutrinos N] [--output FILE] "
                   "[--jobs J]\n"
                   "                                 [--quiet] [--extra-radiation X] [--report]\n",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("--help"), std::string::npos);
}

// Without --output the table goes to standard output, "--name=value" works.
TEST(Command, WritesToStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--T9-high", "2", "--T9-low=1", "--rows", "2"}), 0);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<double> T;
    for (std::string line; std::getline(out, line);) {
        double t, kev;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &t, &kev), 2) << line;
        T.push_back(kev);
    }
    EXPECT_EQ(T, (std::vector<double>{2.0 * mev_per_t9 * 1e3, mev_per_t9 * 1e3}));
}

struct BadArguments {
    std::vector<const char *> args;
    const char *message;
};

TEST(Command, BadOptionsGiveOneLineAndThePointerToHelp) {
    const std::string long_option = "--" + std::string(100000, 'x');
    const std::vector<BadArguments> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"table.txt"}, "unexpected argument 'table.txt'"},
        {{"--\033[2J\n\xc3\xa9"}, "unknown option '--\\x1b[2J\\x0a\\xc3\\xa9'"},
        {{"a\rb"}, "unexpected argument 'a\\x0db'"},
        {{long_option.c_str()},
         "unknown option '--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
        {{"--rows"}, "option '--rows' needs a value"},
        {{"--rows", "ten"}, "bad value 'ten' for --rows"},
        {{"--rows=1.5"}, "bad value '1.5' for --rows"},
        {{"--T9-high", "nan"}, "bad value 'nan' for --T9-high"},
        {{"--neutrinos", ""}, "bad value '' for --neutrinos"},
        {{"--rows", "1"}, "--rows wants a number of rows from 2 to 1000000, not 1"},
        {{"--T9-high", "-5"}, "--T9-high wants a number from 1e-06 to 1e+12, not -5"},
        {{"--T9-low", "200"},
         "--T9-low wants a number from 1e-06 up to below --T9-high (100), not 200"},
        {{"--T9-low", "0.3", "--T9-high", "0.3"},
         "--T9-low wants a number from 1e-06 up to below --T9-high (0.3), not 0.3"},
        {{"--neutrinos", "-1"}, "--neutrinos wants a number from 0 to 1000, not -1"},
        {{"--T9-high", "1", "--T9-low", "0.99999999999999", "--rows", "1000"},
         "neighbouring rows share a time or a temperature: use fewer rows"},
    };
    const std::string help = "Try 'bbnrates_generate_history --help' for the options.\n";
    for (const BadArguments &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            std::exit(run(c.args)), testing::ExitedWithCode(2),
            testing::Eq(std::string("bbnrates_generate_history: ") + c.message + "\n" + help));
    }
}

TEST(Command, UnwritableOutput) {
    const std::string path = testing::TempDir() + "no-such-folder/table.txt";
    EXPECT_EXIT(std::exit(run({"--rows", "2", "--output", path.c_str()})),
                testing::ExitedWithCode(1),
                testing::Eq("bbnrates_generate_history: cannot open '" + path +
                            "' for writing: No such file or directory\n"));
    // a name's control characters are shown escaped, never sent to the terminal
    const std::string escape = testing::TempDir() + "no-such-folder/\x1b[2J\n.txt";
    EXPECT_EXIT(std::exit(run({"--rows", "2", "--output", escape.c_str()})),
                testing::ExitedWithCode(1),
                testing::Eq("bbnrates_generate_history: cannot open '" + testing::TempDir() +
                            "no-such-folder/\\x1b[2J\\x0a.txt' for writing: No such file or "
                            "directory\n"));
}

}  // namespace
