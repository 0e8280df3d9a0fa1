// SPDX-License-Identifier: BSD-3-Clause
// The standard thermal history: entropy conservation of the photon-pair
// plasma, free-streaming neutrinos and Friedmann expansion, integrated for
// t(T) and written as the six-column table.
#include "history.h"
#include "precise.h"
#include "quadrature.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <thread>

namespace bbn::history {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double pi2 = pi * pi;

// Photons (g = 2): rho = (pi^2/15) T^4, P = rho/3.
constexpr double photon_rho = pi2 / 15.0;
// Plasma entropy s = (rho + P)/T of photons and massless pairs:
// s/T^3 = (4/3)(1 + 7/4) pi^2/15 = 11 pi^2 / 45.
constexpr double plasma_entropy_massless = 11.0 * pi2 / 45.0;
// eta / eta_final = (T_nu/T)^3 / (4/11).
constexpr double eta_early_over_late = 11.0 / 4.0;
// Neutrinos (each species nu + nubar, g = 2 fermions): rho = (7/8)(pi^2/15) T_nu^4.
constexpr double neutrino_rho = 7.0 / 8.0 * pi2 / 15.0;
// e+e- with g = 4: the prefactor g / (2 pi^2).
constexpr double pair_prefactor = 4.0 / (2.0 * pi2);

// Largest step in ln T of the time integral.
constexpr double time_step_max = 0.05;
// The time integral starts this factor above the first row, where
// relativistic pairs make t = 1/(2H) hold to (m_e/T)^2 ~ 1e-11.
constexpr double start_factor = 1e4;

// Limits of the options: within them T^4 and the densities stay finite and
// normal, and the table fits in memory.
constexpr double t9_min = 1e-6;
constexpr double t9_max = 1e12;
constexpr int rows_max = 1000000;
constexpr double neutrino_species_max = 1000.0;

// Rows made between two calls of the progress callback; the threads share
// the rows of one such block at a time.
constexpr int block_rows = 8192;

// The plasma of photons and pairs at temperature T.
struct Plasma {
    double rho, pressure, drho_dT;
};

Plasma plasma(double T) {
    const PairGas pairs = electron_positron(T);
    const double T3 = T * T * T;
    return {photon_rho * T3 * T + pairs.rho, photon_rho / 3.0 * T3 * T + pairs.pressure,
            4.0 * photon_rho * T3 + pairs.drho_dT};
}

// dt/d(ln T) = -T / (dT/dt), positive.
double time_per_log_temperature(double log_T, double neutrino_species) {
    const Background b = background(std::exp(log_T), neutrino_species);
    return -b.T / b.dTdt;
}

// The time from ln T = lo to ln T = hi (lo < hi), in 1/MeV.
double time_between(double lo, double hi, double neutrino_species) {
    const int panels = static_cast<int>(std::ceil((hi - lo) / time_step_max));
    double sum = 0.0;
    gauss_legendre(lo, hi, panels < 1 ? 1 : panels, [&sum, neutrino_species](double x, double w) {
        sum += w * time_per_log_temperature(x, neutrino_species);
    });
    return sum;
}

// The shortest text that reads back as x.
std::string shortest(double x) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

}  // namespace

// T9 of row i of n, log-spaced from high to low with both ends exact.
double row_t9(const Options &options, int i) {
    if (i == 0) return options.T9_high;
    if (i == options.rows - 1) return options.T9_low;
    const double log_high = std::log(options.T9_high);
    const double log_low = std::log(options.T9_low);
    return std::exp(log_high + (log_low - log_high) * i / (options.rows - 1));
}

bool strictly_monotonic(const std::vector<Row> &rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (!(rows[i].time_s > rows[i - 1].time_s) || !(rows[i].T_keV < rows[i - 1].T_keV)) {
            return false;
        }
    }
    return true;
}

// With z = m/T, v = sqrt((E - m)/T), y = E/T = v^2 + z, q = p/T = v sqrt(v^2 + 2z),
// dE = 2 v T dv and the occupation 1/(e^y + 1) = e^-z e^-v^2 c, c = 1/(1 + e^-y):
//   rho     = (g/2pi^2) T^4 e^-z Int 2v y^2 q e^-v^2 c dv
//   P       = (g/6pi^2) T^4 e^-z Int 2v q^3  e^-v^2 c dv
//   drho/dT = (g/2pi^2) T^3 e^-z Int 2v y^3 q e^-v^2 c^2 dv,
// the last from -df/dT = (E/T^2) f (1 - f).  The integrands are smooth in v
// and e^-z is taken out exactly, so the rule keeps its accuracy from
// relativistic to non-relativistic pairs.
PairGas electron_positron(double T) {
    const double z = electron_mass / T;
    double rho = 0.0, pressure = 0.0, drho_dT = 0.0;
    gauss_legendre(0.0, pair_v_max, pair_panels, [&, z](double v, double weight) {
        const double w = v * v;
        const double y = w + z;
        const double q = v * std::sqrt(w + 2.0 * z);
        const double c = 1.0 / (1.0 + std::exp(-y));
        const double common = weight * 2.0 * v * std::exp(-w) * c * q;
        rho += common * y * y;
        pressure += common * q * q;
        drho_dT += common * y * y * y * c;
    });
    const double scale = pair_prefactor * std::exp(-z) * T * T * T;
    return {scale * T * rho, scale * T * pressure / 3.0, scale * drho_dT};
}

// Entropy conservation of the plasma, s a^3 = const with s = (rho + P)/T and
// ds/dT = (1/T) drho/dT, gives dT/dt = -3 H s / (ds/dT) = -3 H (rho + P) / (drho/dT).
// The neutrinos keep T_nu a = const, normalised to T_nu = T as T -> infinity:
// T_nu^3 = T^3 s / (s/T^3)_massless, and eta ~ 1/(a T)^3 ~ (T_nu/T)^3.
// H^2 = 8 pi G rho / 3 with G = 1/M_Pl^2.
Background background(double T, double neutrino_species) {
    const Plasma p = plasma(T);
    const double T3 = T * T * T;
    const double entropy_ratio = (p.rho + p.pressure) / (T * T3 * plasma_entropy_massless);
    const double Tnu = T * std::cbrt(entropy_ratio);
    const double Tnu2 = Tnu * Tnu;
    const double rho = p.rho + neutrino_species * neutrino_rho * Tnu2 * Tnu2;
    const double hubble = std::sqrt(8.0 * pi * rho / 3.0) / planck_mass;
    const double dTdt = -3.0 * hubble * (p.rho + p.pressure) / p.drho_dT;
    return {T, Tnu, rho, hubble, dTdt, eta_early_over_late * entropy_ratio};
}

std::string check_options(const Options &options) {
    const auto within = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
    if (!within(options.T9_high, t9_min, t9_max)) {
        return "--T9-high wants a number from " + shortest(t9_min) + " to " + shortest(t9_max) +
               ", not " + shortest(options.T9_high);
    }
    if (!within(options.T9_low, t9_min, t9_max) || !(options.T9_low < options.T9_high)) {
        return "--T9-low wants a number from " + shortest(t9_min) + " up to below --T9-high (" +
               shortest(options.T9_high) + "), not " + shortest(options.T9_low);
    }
    if (options.rows < 2 || options.rows > rows_max) {
        return "--rows wants a number of rows from 2 to " + std::to_string(rows_max) + ", not " +
               std::to_string(options.rows);
    }
    if (!within(options.neutrino_species, 0.0, neutrino_species_max)) {
        return "--neutrinos wants a number from 0 to " + shortest(neutrino_species_max) + ", not " +
               shortest(options.neutrino_species);
    }
    if (!within(options.extra_radiation, 0.0, neutrino_species_max)) {
        return "--extra-radiation wants a number from 0 to " + shortest(neutrino_species_max) +
               ", not " + shortest(options.extra_radiation);
    }
    if (options.qed_order != 0 && options.qed_order != 2 && options.qed_order != 3) {
        return "--qed-order wants 0, 2 or 3, not " + std::to_string(options.qed_order);
    }
    if (is_precise(options) && options.neutrino_species < 1.0) {
        return "the precise history wants at least one neutrino species (the electron "
               "neutrino), not " +
               shortest(options.neutrino_species);
    }
    if (!within(options.precise_start_MeV, 1.0, 1e3) || !within(options.precise_step, 1e-4, 0.1)) {
        return "the precise integration wants a start from 1 to 1000 MeV and a step from 1e-4 "
               "to 0.1";
    }
    return {};
}

// t(T) = t(T_start) + Int_{ln T}^{ln T_start} dt/d(ln T) d(ln T), started in the
// radiation era with t(T_start) = 1/(2H), row after row.
namespace {

// What a row needs besides the running time: the time since the row before
// (since the start for the first) and the background at its temperature.
// Each depends on the row's index alone, so rows can be made in any order
// and on any thread; the times are then summed in the order of the rows.
struct RowParts {
    double increment;
    Background b;
};

RowParts row_parts(const Options &options, double log_T_start, int i) {
    const double nu = options.neutrino_species + options.extra_radiation;
    const double T = row_t9(options, i) * mev_per_t9;
    const double log_T = std::log(T);
    const double log_T_previous =
        i == 0 ? log_T_start : std::log(row_t9(options, i - 1) * mev_per_t9);
    return {time_between(log_T, log_T_previous, nu), background(T, nu)};
}

// parts[i - begin] for the rows begin .. end - 1, on `jobs` threads.
void make_parts(const Options &options, double log_T_start, int begin, int end, int jobs,
                RowParts *parts) {
    std::atomic<int> next{begin};
    const auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < end;)
            parts[i - begin] = row_parts(options, log_T_start, i);
    };
    std::vector<std::thread> helpers;
    try {
        for (int j = 1; j < jobs; ++j) helpers.emplace_back(work);
    } catch (...) {
        // a thread that cannot be started leaves its rows to the others
    }
    work();
    for (std::thread &helper : helpers) helper.join();
}

}  // namespace

bool generate(const Options &options, std::vector<Row> *rows, std::string *error,
              const std::function<void(int rows_done)> &progress, int jobs, Late *late) {
    if (is_precise(options)) return generate_precise(options, rows, error, progress, late);
    // Dark radiation that adds exactly extra_radiation to N_eff redshifts
    // like these neutrinos: in H it counts as that many more species.
    const double radiation_species = options.neutrino_species + options.extra_radiation;
    const double T_start = start_factor * options.T9_high * mev_per_t9;
    const double log_T_start = std::log(T_start);
    double time = 0.5 / background(T_start, radiation_species).hubble;
    rows->clear();
    rows->reserve(static_cast<std::size_t>(options.rows));
    std::vector<RowParts> parts(static_cast<std::size_t>(std::min(options.rows, block_rows)));
    for (int begin = 0; begin < options.rows; begin += block_rows) {
        const int end = std::min(options.rows, begin + block_rows);
        make_parts(options, log_T_start, begin, end, std::max(1, std::min(jobs, end - begin)),
                   parts.data());
        for (int i = begin; i < end; ++i) {
            const RowParts &p = parts[static_cast<std::size_t>(i - begin)];
            time += p.increment;
            const Background &b = p.b;
            rows->push_back({time * hbar_mev_s, b.T * 1e3, b.dTdt * 1e6, b.Tnu * 1e3, b.hubble,
                             b.eta_ratio * 1e9});
        }
        if (progress) progress(end);
    }
    if (!strictly_monotonic(*rows)) {
        *error = "neighbouring rows share a time or a temperature: use fewer rows";
        return false;
    }
    if (late != nullptr) {
        // Every species redshifts freely at the last row's T_nu.
        const Row &last = rows->back();
        const double ratio = last.Tnu_keV / last.T_keV;
        const double per_species =
            std::pow(11.0 / 4.0, 4.0 / 3.0) * (ratio * ratio) * (ratio * ratio);
        *late = {last.T_keV * 1e-3, ratio, ratio, options.neutrino_species * per_species,
                 radiation_species * per_species};
    }
    return true;
}

bool write_table(std::FILE *out, const std::vector<Row> &rows) {
    for (const Row &r : rows) {
        if (std::fprintf(out, "%.17g %.17g %.17g %.17g %.17g %.17g\n", r.time_s, r.T_keV,
                         r.dTdt_keV2, r.Tnu_keV, r.hubble_mev, r.eta_ratio_e9) < 0) {
            return false;
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace bbn::history
