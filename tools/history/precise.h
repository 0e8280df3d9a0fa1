// SPDX-License-Identifier: BSD-3-Clause
// The thermal history at the precision of the field's standard background:
// neutrinos that decouple gradually while the pairs heat them, and a plasma
// with its finite-temperature QED pressure.
//
// Every species keeps an equilibrium spectrum with zero chemical potential
// (or, with the chemical potentials, one of its own; see neutrino_gas) and
// its own temperature: the photon-pair plasma T (the table's T), the
// electron neutrinos T_nue, the muon and tau neutrinos T_numu (the same
// couplings; oscillations are left out).  With N = ln a,
//
//   dT_nue/dN  = -T_nue  + C_e  / (H drho_nu/dT_nue)
//   dT_numu/dN = -T_numu + C_mu / (H drho_nu/dT_numu)
//   dT/dN = -[4 rho_g + 3 (rho_e + P_e) + 3 T P_int' + (C_e + (N_nu - 1) C_mu) / H]
//           / [rho_g' + rho_e' + T P_int'']
//   dt/dN = 1/H,   H = sqrt(8 pi rho_tot / 3) / M_Pl,
//
// rho_nu = (7 pi^2/120) T_nu^4 per species (neutrino and antineutrino),
// rho_tot = rho_g + rho_e + rho_int + rho_nue + (N_nu - 1) rho_numu + dark
// radiation, rho_int = -P_int + T P_int'.  One species is the electron
// neutrino, the other N_nu - 1 share T_numu.
//
// The energy transfer rates (energy density per time, MeV^5).  Their
// massless forms, from massless electrons in the matrix elements and
// Maxwell-Boltzmann phase space times constant Fermi-Dirac factors f_a
// (annihilation) and f_s (scattering):
//   F(T1, T2) = 32 f_a (T1^9 - T2^9) + 56 f_s T1^4 T2^4 (T1 - T2)
//   C_e  = G_F^2/pi^5 [4 (g_L,e^2 + g_R^2) F(T, T_nue) + (N_nu - 1) F(T_numu, T_nue)]
//   C_mu = G_F^2/pi^5 [4 (g_L,mu^2 + g_R^2) F(T, T_numu) - F(T_numu, T_nue)]
// The exact rates with the electron's mass, Fermi-Dirac statistics and
// Pauli blocking multiply the plasma's two terms of F by S_a and S_s, which
// depend on m_e/T, T_nu/T and the flavour's couplings (transfer_table.h);
// they use the low-energy couplings g_L,e = 0.727, g_L,mu = -0.273,
// g_R = 0.233 (radiative corrections included).  The massless rates use the
// tree-level ones, g_L = +-1/2 + s_W^2, g_R = s_W^2 with s_W^2 = 0.223,
// which make 4 (g_L^2 + g_R^2) = 1 +- 4 s_W^2 + 8 s_W^4.  The flavour
// exchange, between massless neutrinos, conserves their energy: nu_e gains
// (N_nu - 1) F, each other flavour loses F.
//
// The QED pressure, with I = Int p^2/E n_F dp and K = Int (p^2 + E^2)/E n_F dp
// over the electron momenta (n_F = 1/(e^(E/T) + 1)):
//   P2 = -(e^2 T^2 / 6 pi^2) I - (e^2 / 2 pi^4) I^2                   O(e^2)
//   P3 = T m_D^3 / (12 pi),  m_D^2 = (2 e^2 / pi^2) K                  O(e^3)
// Massless limits: P2 = -(5/288) e^2 T^4, P3 = e^3 T^4 / (36 sqrt(3) pi).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "history.h"

namespace bbn::history {

constexpr double fermi_constant = 1.1663787e-11;  // G_F, MeV^-2
constexpr double weak_mixing = 0.223;             // sin^2(theta_W)
constexpr double fine_structure = 1.0 / 137.035999;
constexpr double annihilation_factor = 0.884;  // f_a, Fermi-Dirac over Maxwell-Boltzmann
constexpr double scattering_factor = 0.829;    // f_s
constexpr double number_factor = 0.852;        // f_n, of the annihilation's rate of pairs
// The low-energy couplings of the neutrinos to the electron.
constexpr double coupling_left_e = 0.727;    // g_L of nu_e, charged current included
constexpr double coupling_left_mu = -0.273;  // g_L of nu_mu and nu_tau
constexpr double coupling_right = 0.233;     // g_R

// P_int of the plasma at temperature T (MeV) to the given order in e (0, 2
// or 3), with its first and second derivatives in T: MeV^4, MeV^3, MeV^2.
struct QedPressure {
    double P, dP_dT, d2P_dT2;
};
QedPressure qed_pressure(double T, int order);

// The electron-mass factors S_a (annihilation) and S_s (scattering) at
// z = m_e/T and r = T_nu/T for a flavour of couplings g_L, g_R: the exact
// rates over their massless forms.  r is held to the table's 0.65 to 1, and
// above z = 20, where the pairs are all but gone, both factors are 0.
struct TransferFactors {
    double annihilation, scattering;
    double number;  // S_n of the annihilation's rate of pairs made
};
TransferFactors transfer_factors(double z, double r, double g_left, double g_right);

// Which transfer rates: the exact ones with the electron's mass and the
// low-energy couplings, or the massless forms with the tree-level couplings.
enum class TransferRates { exact, massless };

// The energy the neutrinos gain per time and volume (MeV^5): C_e for the
// electron neutrinos, C_mu for each of the other `neutrino_species - 1`.
struct Transfer {
    double nue, numu;
};
Transfer energy_transfer(double T, double Tnue, double Tnumu, double neutrino_species,
                         TransferRates rates);

// With chemical potentials mu = eta T_nu, the same for a neutrino and its
// antineutrino (fugacity lambda = e^eta), each flavour is a Fermi-Dirac gas
// (neutrino and antineutrino, g = 2):
//   n = (T_nu^3/pi^2) F2(eta),  rho = (T_nu^4/pi^2) F3(eta),
// F_k(eta) = Int x^k / (e^(x - eta) + 1) dx, taken by its series about 0
// (to 1e-12 for |eta| < 0.1; n and rho per T_nu^3, T_nu^4 here, with their
// derivatives in eta).
struct NeutrinoGas {
    double n, dn_deta, rho, drho_deta;
};
NeutrinoGas neutrino_gas(double eta);

// The energy and the number of neutrinos each flavour gains per time and
// volume, with the chemical potentials entering as fugacities of
// Maxwell-Boltzmann statistics: the inverse annihilation goes with
// lambda^2, the scattering with lambda, and the annihilation adds neutrinos
// and antineutrinos (two a pair) at
//   (G_F^2/pi^5) 4 (g_L^2 + g_R^2) 8 f_n S_n (T^8 - lambda^2 T_nu^8)
// (the exchange between the flavours alike, 8 f_n (lambda_mu^2 T_numu^8 -
// lambda_e^2 T_nue^8)); S_n is the factor of the pairs' rate at mu = 0, as
// S_a and S_s are.  At eta = 0 the energies are energy_transfer's.
struct TransferWithNumbers {
    double nue, numu;                // MeV^5
    double nue_number, numu_number;  // MeV^4
};
TransferWithNumbers transfer_with_numbers(double T, double Tnue, double Tnumu, double eta_e,
                                          double eta_mu, double neutrino_species,
                                          TransferRates rates);

// The model of one run: its ingredients and the dark radiation's
// temperature times the scale factor (T_dark = dark_aT / a).
struct PreciseModel {
    double neutrino_species = 3.0;
    double extra_radiation = 0.0;
    bool neutrino_transfer = true;
    TransferRates rates = TransferRates::exact;
    bool chemical_potentials = false;  // the state carries mu/T of each flavour
    int qed_order = 3;
    double dark_aT = 0.0;  // MeV, with a = 1 where the integration starts
};

// The state (T, T_nue, T_numu in MeV, t in 1/MeV) and its rates per unit ln a,
// with the Hubble rate and the energy densities behind them.
using PreciseState = std::array<double, 4>;
struct PreciseRates {
    PreciseState d_dN;     // dT/dN, dT_nue/dN, dT_numu/dN, dt/dN
    double hubble;         // MeV
    double rho, pressure;  // rho_tot and P_tot, MeV^4
};
PreciseRates precise_rates(const PreciseModel &model, double log_a, const PreciseState &y);

// With the chemical potentials: the state (T, T_nue, T_numu, eta_e, eta_mu,
// t), eta = mu/T_nu; each flavour's n and rho evolve as
//   dn/dN = -3 n + N_coll/H,  drho/dN = -4 rho + C_coll/H,
// solved for dT_nu/dN and deta/dN.
using PreciseStateMu = std::array<double, 6>;
struct PreciseRatesMu {
    PreciseStateMu d_dN;
    double hubble, rho, pressure;
};
PreciseRatesMu precise_rates(const PreciseModel &model, double log_a, const PreciseStateMu &y);

// The table of the precise model for valid options (check_options empty):
// the rows, and the late universe in *late when given.  False, with the
// message in *error, when neighbouring rows round to the same time or
// temperature or an implicit step fails.
bool generate_precise(const Options &options, std::vector<Row> *rows, std::string *error,
                      const std::function<void(int rows_done)> &progress, Late *late);

// Shared with the instantaneous model: T9 of row i, log-spaced from T9_high
// to T9_low with both ends exact, and whether time rises and T falls
// strictly from row to row.
double row_t9(const Options &options, int i);
bool strictly_monotonic(const std::vector<Row> &rows);

}  // namespace bbn::history
