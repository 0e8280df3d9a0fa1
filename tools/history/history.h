// SPDX-License-Identifier: BSD-3-Clause
// The thermal history of the standard hot big bang, as a six-column table.
//
// Photons and electron-positron pairs share one temperature T and conserve
// their entropy; the pairs carry their exact Fermi-Dirac energy density and
// pressure (zero chemical potential).  The neutrinos have decoupled before the
// pairs annihilate and redshift freely, T_nu a = const.  The expansion obeys
// H^2 = 8 pi G rho / 3 with rho = photons + pairs + neutrinos.  Natural units
// (hbar = c = k = 1), energies in MeV.  The precise model of precise.h lets
// the neutrinos decouple gradually and gives the plasma its QED pressure; its
// T_nu column holds the electron neutrinos' temperature.
//
// A table row, in the units of the file (six numbers printed with "%.17g"):
//   0 time t (s)          1 T (keV)       2 dT/dt (keV^2)
//   3 T_nu (keV)          4 H (MeV)       5 (eta / eta_final) * 1e9
// with eta the baryon-to-photon ratio and eta_final its value as T -> 0.
// Rows are log-spaced in T, from the high temperature down, so the time
// column increases and the temperature column decreases strictly.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bbn::history {

constexpr double electron_mass = 0.5109989461;  // m_e c^2, MeV
constexpr double mev_per_t9 = 8.617333262e-2;   // k * 1e9 K, MeV
constexpr double hbar_mev_s = 6.582119569e-22;  // hbar, MeV s (1/MeV -> s)
constexpr double planck_mass = 1.220890e22;     // M_Pl = G^(-1/2), MeV

// Energy density, pressure and d(rho)/dT of the e+e- gas (g = 4) at
// temperature T (MeV): rho and P in MeV^4, d(rho)/dT in MeV^3.
struct PairGas {
    double rho, pressure, drho_dT;
};
PairGas electron_positron(double T);

// The background at photon temperature T (MeV), in natural units.
struct Background {
    double T;          // photon temperature, MeV
    double Tnu;        // neutrino temperature, MeV
    double rho;        // total energy density, MeV^4
    double hubble;     // H, MeV
    double dTdt;       // dT/dt, MeV^2
    double eta_ratio;  // eta / eta_final = (11/4) (T_nu / T)^3
};
Background background(double T, double neutrino_species);

// One table row in the units of the file (see the top of this header).
struct Row {
    double time_s, T_keV, dTdt_keV2, Tnu_keV, hubble_mev, eta_ratio_e9;
};

struct Options {
    double T9_high = 100.0;         // first row, 1e9 K
    double T9_low = 0.01;           // last row, 1e9 K
    int rows = 1001;                // at least 2
    double neutrino_species = 3.0;  // each a neutrino and its antineutrino
    // Free-streaming dark radiation, in units of one neutrino species of
    // the instantaneous limit: it adds exactly this much to the late N_eff.
    double extra_radiation = 0.0;
    // The precise model (see precise.h): energy flows between the plasma
    // and the neutrinos, and the plasma's QED pressure to this order in e
    // (0: none, 2: O(e^2), 3: O(e^2) + O(e^3)).  With both off the history
    // is the one above, made by the same code, bit for bit.
    bool neutrino_transfer = false;
    int qed_order = 0;
    // The transfer's rates: the massless forms with the tree-level
    // couplings, instead of the exact rates with the electron's mass.
    bool massless_rates = false;
    // The neutrinos' chemical potentials, each flavour's mu/T_nu solved for
    // beside its temperature (zero without).
    bool chemical_potentials = false;
    // The precise model's integration starts at this temperature (MeV; rows
    // hotter than it hold the neutrinos at the plasma's temperature, or let
    // them redshift freely without the transfer), and its steps span at most
    // this much in ln T.
    double precise_start_MeV = 20.0;
    double precise_step = 0.01;
};

// Whether the options ask for the precise model.
inline bool is_precise(const Options &options) {
    return options.neutrino_transfer || options.qed_order != 0;
}

// The late universe of a generated table, after e+e- annihilation (at the
// last row, or at 1 keV when the last row is hotter).
struct Late {
    double T_MeV;           // photon temperature where it is taken
    double Tnue_over_T;     // T_nu_e / T
    double Tnumu_over_T;    // T_nu_mu / T (= T_nu_tau / T)
    double neff_neutrinos;  // the neutrinos' part of N_eff
    double neff;            // N_eff, extra radiation included
    // mu/T_nu of nu_e and of nu_mu, nu_tau: 0 without the chemical potentials
    double mu_nue_over_Tnue = 0.0, mu_numu_over_Tnumu = 0.0;
};

// Empty when the options describe a table, else what is wrong with them.
std::string check_options(const Options &options);

// The table for valid options (check_options empty).  Fails, with a message
// in *error, only when neighbouring rows round to the same time or
// temperature (far too many rows for the range).  `progress`, when given,
// is called with the number of rows made so far, now and then.  The rows
// are made on `jobs` threads, and are the same bits for every number of
// them: each row's parts depend on its index alone, and the times are summed
// in the order of the rows.
// `late`, when given, receives the late universe (the precise model's
// integration runs on to 1 keV for it when the table stops hotter).  The
// precise model is one sequential integration: `jobs` does not apply to it.
bool generate(const Options &options, std::vector<Row> *rows, std::string *error,
              const std::function<void(int rows_done)> &progress = nullptr, int jobs = 1,
              Late *late = nullptr);

// Writes the rows, six "%.17g" numbers each; false on a write error.
bool write_table(std::FILE *out, const std::vector<Row> &rows);

// The generate-history command: `argv` holds its arguments (after the
// command's own name), `program` is the name shown in messages and the usage.
// Returns the exit status: 0, 1 when the table cannot be written, 2 for a bad
// option or value (one line, then the usage, on `err`).
int generate_history_command(const char *program, int argc, const char *const *argv, std::FILE *out,
                             std::FILE *err);

}  // namespace bbn::history
