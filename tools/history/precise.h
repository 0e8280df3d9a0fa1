// SPDX-License-Identifier: BSD-3-Clause
// The thermal history at the precision of the field's standard background:
// neutrinos that decouple gradually while the pairs heat them, and a plasma
// with its finite-temperature QED pressure.
//
// Every species keeps an equilibrium spectrum with zero chemical potential
// and its own temperature: the photon-pair plasma T (the table's T), the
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
// The energy transfer rates (energy density per time, MeV^5), from massless
// electrons in the matrix elements and Maxwell-Boltzmann phase space times
// constant Fermi-Dirac factors f_a (annihilation) and f_s (scattering):
//   F(T1, T2) = 32 f_a (T1^9 - T2^9) + 56 f_s T1^4 T2^4 (T1 - T2)
//   C_e  = G_F^2/pi^5 [(1 + 4 s_W^2 + 8 s_W^4) F(T, T_nue) + (N_nu - 1) F(T_numu, T_nue)]
//   C_mu = G_F^2/pi^5 [(1 - 4 s_W^2 + 8 s_W^4) F(T, T_numu) - F(T_numu, T_nue)]
// The flavour exchange conserves the neutrinos' energy: nu_e gains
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

// P_int of the plasma at temperature T (MeV) to the given order in e (0, 2
// or 3), with its first and second derivatives in T: MeV^4, MeV^3, MeV^2.
struct QedPressure {
    double P, dP_dT, d2P_dT2;
};
QedPressure qed_pressure(double T, int order);

// The energy the neutrinos gain per time and volume (MeV^5): C_e for the
// electron neutrinos, C_mu for each of the other `neutrino_species - 1`.
struct Transfer {
    double nue, numu;
};
Transfer energy_transfer(double T, double Tnue, double Tnumu, double neutrino_species);

// The model of one run: its ingredients and the dark radiation's
// temperature times the scale factor (T_dark = dark_aT / a).
struct PreciseModel {
    double neutrino_species = 3.0;
    double extra_radiation = 0.0;
    bool neutrino_transfer = true;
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
