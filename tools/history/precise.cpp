// SPDX-License-Identifier: BSD-3-Clause
// The precise thermal history: the three temperatures of precise.h
// integrated in ln a by the three-stage Radau IIA method (order 5,
// L-stable), each step landing on a chosen photon temperature.
#include "precise.h"

#include <cmath>

#include "quadrature.h"
#include "transfer_table.h"

namespace bbn::history {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double pi2 = pi * pi;
constexpr double e2 = 4.0 * pi * fine_structure;  // e^2 in Heaviside-Lorentz units

// Photons (g = 2): rho = (pi^2/15) T^4.
constexpr double photon_rho = pi2 / 15.0;
// One neutrino species, neutrino and antineutrino: rho = (7/8)(pi^2/15) T^4.
constexpr double neutrino_rho = 7.0 / 8.0 * pi2 / 15.0;
// The plasma's entropy over T^3 for photons and massless pairs, 11 pi^2/45.
constexpr double plasma_entropy_massless = 11.0 * pi2 / 45.0;
// N_eff per species at T_nu / T: (11/4)^(4/3) (T_nu/T)^4.
const double neff_per_species = std::pow(11.0 / 4.0, 4.0 / 3.0);

// Below this photon temperature (MeV) the pairs are gone (e^-m/T < 1e-200)
// and nothing couples any more: the late universe.
constexpr double late_T = 1e-3;
// The time before the start is integrated from this factor above it, where
// t = 1/(2H) holds to (m_e/T)^2, on steps of at most time_step in ln T.
constexpr double far_factor = 1e4;
constexpr double time_step = 0.05;
// The dark radiation's normalisation settles on coarse passes, at most
// dark_passes of them: each changes it by some 3e-4 of the change before, so
// once a pass moves it by less than dark_agreement the value it gives is
// settled to ~1e-13.
constexpr int dark_passes = 8;
constexpr double dark_agreement = 1e-9;
constexpr double dark_step = 0.05;

double pow4(double x) { return (x * x) * (x * x); }

// F(T1, T2) of the energy transfer, MeV^9.
double transfer_function(double T1, double T2) {
    const double T1_4 = pow4(T1), T2_4 = pow4(T2);
    return 32.0 * annihilation_factor * (T1_4 * T1_4 * T1 - T2_4 * T2_4 * T2) +
           56.0 * scattering_factor * T1_4 * T2_4 * (T1 - T2);
}

// The plasma's part of F with the electron-mass factors: annihilation and
// scattering between the plasma at T and one flavour at T_nu.
double plasma_transfer(double T, double Tnu, const TransferFactors &S) {
    const double T_4 = pow4(T), Tnu_4 = pow4(Tnu);
    return 32.0 * annihilation_factor * S.annihilation * (T_4 * T_4 * T - Tnu_4 * Tnu_4 * Tnu) +
           56.0 * scattering_factor * S.scattering * T_4 * Tnu_4 * (T - Tnu);
}

// Catmull-Rom interpolation between p[1] (t = 0) and p[2] (t = 1): a cubic
// with the slopes of the neighbours' differences, continuous with its first
// derivative from cell to cell.
double catmull_rom(const double p[4], double t) {
    return p[1] + 0.5 * t *
                      ((p[2] - p[0]) + t * ((2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3]) +
                                            t * (3.0 * (p[1] - p[2]) + p[3] - p[0])));
}

// Where x lies on a grid of n points from 0 with unit step: the cell's
// first point and the offset in it, x held to [lowest, n - 2], so that the
// cell's neighbours on the r grid are points of the table.
struct Cell {
    int index;
    double offset;
};

Cell cell_of(double x, int lowest, int n) {
    if (!(x > lowest)) return {lowest, 0.0};
    if (x >= n - 2) return {n - 3, 1.0};
    const int index = static_cast<int>(x);
    return {index, x - index};
}

// A table of the electron-mass factors at (z, r), bicubic: in z it is
// continued past z = 0 as an even function (the factors depend on m_e^2)
// and past its last point by a straight line.
double interpolate(const double (&table)[transfer_z_points][transfer_r_points], const Cell &z,
                   const Cell &r) {
    const auto along_r = [&](int i) {
        double p[4];
        for (int k = 0; k < 4; ++k) {
            const int j = r.index - 1 + k;
            p[k] = i < transfer_z_points
                       ? table[i < 0 ? -i : i][j]
                       : 2.0 * table[transfer_z_points - 1][j] - table[transfer_z_points - 2][j];
        }
        return catmull_rom(p, r.offset);
    };
    double p[4];
    for (int k = 0; k < 4; ++k) p[k] = along_r(z.index - 1 + k);
    return catmull_rom(p, z.offset);
}

// The plasma of photons, pairs and the QED correction at temperature T.
struct Plasma {
    double rho, pressure, drho_dT;  // MeV^4, MeV^4, MeV^3
};

Plasma plasma(double T, int qed_order) {
    const PairGas pairs = electron_positron(T);
    const QedPressure qed = qed_pressure(T, qed_order);
    const double T3 = T * T * T;
    const double rho_g = photon_rho * T3 * T;
    return {rho_g + pairs.rho - qed.P + T * qed.dP_dT, rho_g / 3.0 + pairs.pressure + qed.P,
            4.0 * photon_rho * T3 + pairs.drho_dT + T * qed.d2P_dT2};
}

// Entropy density (rho + P)/T and its T-derivative (1/T) drho/dT.
struct Entropy {
    double s, ds_dT;
};

Entropy entropy(const Plasma &p, double T) { return {(p.rho + p.pressure) / T, p.drho_dT / T}; }

// The entropy conserved before the integration starts: with energy transfer
// all species share T and conserve their total entropy, without it the
// plasma conserves its own.
Entropy conserved_entropy(const PreciseModel &model, double T) {
    Entropy e = entropy(plasma(T, model.qed_order), T);
    if (model.neutrino_transfer) {
        const double n = model.neutrino_species * neutrino_rho;
        e.s += 4.0 / 3.0 * n * T * T * T;
        e.ds_dT += 4.0 * n * T * T;
    }
    return e;
}

// The model before the integration starts, at photon temperatures T above
// T0, where the scale factor is 1: the neutrinos share T, or without the
// transfer redshift from T_nu0, and so does the dark radiation from dark_aT.
struct Before {
    const PreciseModel &model;
    double T0, Tnu0;
    double s0;  // the conserved entropy density at T0

    double hubble(double T, double inverse_a) const {
        const double Tnu = model.neutrino_transfer ? T : Tnu0 * inverse_a;
        const double Tdark = model.dark_aT * inverse_a;
        const double rho =
            plasma(T, model.qed_order).rho + neutrino_rho * (model.neutrino_species * pow4(Tnu) +
                                                             model.extra_radiation * pow4(Tdark));
        return std::sqrt(8.0 * pi * rho / 3.0) / planck_mass;
    }

    // 1/a at T, from s a^3 = s0.
    double inverse_a(const Entropy &e) const { return std::cbrt(e.s / s0); }

    // dt/d(ln T) = T (ds/dT) / (3 H s).
    double time_per_log_T(double T) const {
        const Entropy e = conserved_entropy(model, T);
        return T * e.ds_dT / (3.0 * hubble(T, inverse_a(e)) * e.s);
    }

    // t at T, 1/(2H) there: far enough above every row and T0 it holds to
    // (m_e/T)^2.
    double far_time(double T) const {
        return 0.5 / hubble(T, inverse_a(conserved_entropy(model, T)));
    }

    // The time from ln T = lo to ln T = hi (lo <= hi).
    double time_between(double lo, double hi) const {
        const int panels = static_cast<int>(std::ceil((hi - lo) / time_step));
        double time = 0.0;
        gauss_legendre(lo, hi, panels < 1 ? 1 : panels,
                       [&](double x, double w) { time += w * time_per_log_T(std::exp(x)); });
        return time;
    }

    // A row at T (above T0), with ln(a T) for its eta.
    Row row(double T, double time, double *log_aT) const {
        const Entropy e = conserved_entropy(model, T);
        const double inverse = inverse_a(e);
        const double Tnu = model.neutrino_transfer ? T : Tnu0 * inverse;
        *log_aT = std::log(T) - std::log(inverse);
        return {time * hbar_mev_s,  T * 1e3, -T / time_per_log_T(T) * 1e6, Tnu * 1e3,
                hubble(T, inverse), 0.0};
    }
};

// The three-stage Radau IIA method: nodes c and matrix A (its last row is
// the weights, so the step ends at the last stage).
struct RadauTableau {
    double c[3];
    double A[3][3];
};

RadauTableau radau_tableau() {
    const double r6 = std::sqrt(6.0);
    return {{(4.0 - r6) / 10.0, (4.0 + r6) / 10.0, 1.0},
            {{(88.0 - 7.0 * r6) / 360.0, (296.0 - 169.0 * r6) / 1800.0, (-2.0 + 3.0 * r6) / 225.0},
             {(296.0 + 169.0 * r6) / 1800.0, (88.0 + 7.0 * r6) / 360.0, (-2.0 - 3.0 * r6) / 225.0},
             {(16.0 - r6) / 36.0, (16.0 + r6) / 36.0, 1.0 / 9.0}}};
}

// The temperatures (and with the chemical potentials mu/T of the two
// flavours) are solved for, the C first components of the state; the time,
// its last, on which nothing depends, is the quadrature of 1/H over the
// stages.  The Newton iteration of a step stops when no stage moves by more
// than this, relative to a temperature or absolute in mu/T, and fails after
// max_newton.
constexpr double newton_tolerance = 1e-14;
constexpr int max_newton = 40;
// The landing iteration stops when T is this close to the target.
constexpr double landing_tolerance = 1e-14;
constexpr int max_landing = 20;

constexpr int temperatures = 3;

template <int C>
using StateOf = std::array<double, C + 1>;
template <int C>
using Jacobian = std::array<std::array<double, C>, C>;

// d(rates)/d(state) by forward differences: relative steps in the
// temperatures, absolute ones in mu/T.
template <int C>
Jacobian<C> jacobian(const PreciseModel &model, double log_a, const StateOf<C> &y,
                     const StateOf<C> &f0) {
    Jacobian<C> J{};
    for (int k = 0; k < C; ++k) {
        StateOf<C> shifted = y;
        shifted[k] = k < temperatures ? y[k] * (1.0 + 1e-7) : y[k] + 1e-7;
        const double dk = shifted[k] - y[k];
        const StateOf<C> fk = precise_rates(model, log_a, shifted).d_dN;
        for (int i = 0; i < C; ++i) J[i][k] = (fk[i] - f0[i]) / dk;
    }
    return J;
}

// Solves M x = b in place by Gaussian elimination with partial pivoting.
template <int unknowns>
void solve(std::array<std::array<double, unknowns>, unknowns> M, std::array<double, unknowns> *b) {
    std::array<double, unknowns> &x = *b;
    for (int col = 0; col < unknowns; ++col) {
        int pivot = col;
        for (int r = col + 1; r < unknowns; ++r) {
            if (std::fabs(M[r][col]) > std::fabs(M[pivot][col])) pivot = r;
        }
        std::swap(M[col], M[pivot]);
        std::swap(x[col], x[pivot]);
        for (int r = col + 1; r < unknowns; ++r) {
            const double factor = M[r][col] / M[col][col];
            for (int c = col; c < unknowns; ++c) M[r][c] -= factor * M[col][c];
            x[r] -= factor * x[col];
        }
    }
    for (int r = unknowns - 1; r >= 0; --r) {
        double sum = x[r];
        for (int c = r + 1; c < unknowns; ++c) sum -= M[r][c] * x[c];
        x[r] = sum / M[r][r];
    }
}

// The state on its way down in ln a, and the stage increments of its last
// step, the first guess of the next one's Newton iteration.
template <int C>
struct Integrator {
    using State = StateOf<C>;
    static constexpr int components = C;
    static constexpr int unknowns = 3 * C;
    const PreciseModel &model;
    double step;  // largest step in ln T
    double log_a = 0.0;
    State y{};
    std::array<double, unknowns> Z{};
    double Z_h = 0.0;  // the step those increments are for, 0 before the first

    // One Radau IIA step of h from (log_a, y) into *next; false when the
    // Newton iteration does not converge.
    bool radau_step(double h, const Jacobian<C> &J, State *next) {
        static const RadauTableau tableau = radau_tableau();
        std::array<std::array<double, unknowns>, unknowns> M{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (int r = 0; r < components; ++r) {
                    for (int s = 0; s < components; ++s) {
                        M[i * components + r][j * components + s] =
                            (i == j && r == s ? 1.0 : 0.0) - h * tableau.A[i][j] * J[r][s];
                    }
                }
            }
        }
        // the increments grow with the step
        const double scale = Z_h > 0.0 ? h / Z_h : 0.0;
        for (double &z : Z) z *= scale;
        Z_h = h;
        for (int iteration = 0; iteration < max_newton; ++iteration) {
            std::array<State, 3> F;
            for (int i = 0; i < 3; ++i) {
                State stage = y;
                for (int r = 0; r < components; ++r) stage[r] += Z[i * components + r];
                F[i] = precise_rates(model, log_a + tableau.c[i] * h, stage).d_dN;
            }
            std::array<double, unknowns> delta{};
            for (int i = 0; i < 3; ++i) {
                for (int r = 0; r < components; ++r) {
                    double sum = 0.0;
                    for (int j = 0; j < 3; ++j) sum += tableau.A[i][j] * F[j][r];
                    delta[i * components + r] = h * sum - Z[i * components + r];
                }
            }
            solve<unknowns>(M, &delta);
            double largest = 0.0;
            for (int i = 0; i < 3; ++i) {
                for (int r = 0; r < components; ++r) {
                    Z[i * components + r] += delta[i * components + r];
                    const double change =
                        std::fabs(r < temperatures ? delta[i * components + r] / y[r]
                                                   : delta[i * components + r]);
                    if (!(change <= largest)) largest = change;  // a NaN stays
                }
            }
            if (!(largest < 1.0)) break;  // diverging, or not a number
            if (largest <= newton_tolerance) {
                for (int r = 0; r < components; ++r) (*next)[r] = y[r] + Z[2 * components + r];
                (*next)[C] = y[C] + h * (tableau.A[2][0] * F[0][C] + tableau.A[2][1] * F[1][C] +
                                         tableau.A[2][2] * F[2][C]);
                return true;
            }
        }
        Z = {};
        Z_h = 0.0;
        return false;
    }

    // On to the ln a where T = T_target (below y[0]): the step h solves
    // T(h) = T_target by Newton's method on ln T.
    bool land(double T_target) {
        const State f0 = precise_rates(model, log_a, y).d_dN;
        const Jacobian<C> J = jacobian<C>(model, log_a, y, f0);
        const double log_target = std::log(T_target);
        double h = (log_target - std::log(y[0])) / (f0[0] / y[0]);
        for (int iteration = 0; iteration < max_landing; ++iteration) {
            State next{};
            if (!radau_step(h, J, &next)) return false;
            const double miss = std::log(next[0]) - log_target;
            if (std::fabs(miss) <= landing_tolerance) {
                log_a += h;
                y = next;
                y[0] = T_target;
                return true;
            }
            const State f = precise_rates(model, log_a + h, next).d_dN;
            h -= miss / (f[0] / next[0]);
        }
        return false;
    }

    // On to T_target in steps of at most `step` in ln T.
    bool descend(double T_target) {
        const double log_from = std::log(y[0]);
        const double span = log_from - std::log(T_target);
        if (!(span > 0.0)) return true;
        const int steps = static_cast<int>(std::ceil(span / step));
        for (int k = 1; k <= steps; ++k) {
            if (!land(k == steps ? T_target : std::exp(log_from - span * k / steps))) return false;
        }
        return true;
    }
};

// One integration of the whole history: the rows (eta column left for the
// caller), ln(a T) at each row, the late universe.
struct Pass {
    std::vector<Row> rows;
    std::vector<double> log_aT;
    double late_log_aT = 0.0;
    Late late{};
};

// One integration from T0 on steps of at most `step` in ln T, through the
// rows when `with_rows`, else straight to the late universe: C = 3 solves
// for the temperatures alone, C = 5 for the chemical potentials too.
template <int C>
bool integrate(const Options &options, const PreciseModel &model, double T0, double Tnu0,
               double step, bool with_rows, const std::function<void(int rows_done)> &progress,
               Pass *pass, std::string *error) {
    // Above T0 the neutrinos are held at the plasma's temperature (or, without
    // the transfer, redshift freely): rows there follow from the conserved
    // entropy, and the time from 1/(2H) far above the first row and T0.
    const Before before{model, T0, Tnu0, conserved_entropy(model, T0).s};
    const double far = far_factor * std::fmax(T0, row_t9(options, 0) * mev_per_t9);
    double time = before.far_time(far), log_T_above = std::log(far);
    pass->rows.clear();
    pass->log_aT.clear();
    int i = 0;
    for (; with_rows && i < options.rows && row_t9(options, i) * mev_per_t9 > T0; ++i) {
        const double T = row_t9(options, i) * mev_per_t9;
        time += before.time_between(std::log(T), log_T_above);
        log_T_above = std::log(T);
        double log_aT = 0.0;
        pass->rows.push_back(before.row(T, time, &log_aT));
        pass->log_aT.push_back(log_aT);
        if (progress && (i + 1) % 8192 == 0) progress(i + 1);
    }
    Integrator<C> run{model, step};
    run.y[0] = T0;
    run.y[1] = run.y[2] = Tnu0;  // and mu = 0
    run.y[C] = time + before.time_between(std::log(T0), log_T_above);
    const auto failed = [error, &run] {
        *error = "the implicit integration did not converge near T = " + std::to_string(run.y[0]) +
                 " MeV";
        return false;
    };
    for (; with_rows && i < options.rows; ++i) {
        const double T = row_t9(options, i) * mev_per_t9;
        if (!run.descend(T)) return failed();
        const auto r = precise_rates(model, run.log_a, run.y);
        pass->rows.push_back({run.y[C] * hbar_mev_s, T * 1e3, r.d_dN[0] * r.hubble * 1e6,
                              run.y[1] * 1e3, r.hubble, 0.0});
        pass->log_aT.push_back(run.log_a + std::log(T));
        if (progress && ((i + 1) % 8192 == 0 || i + 1 == options.rows)) progress(i + 1);
    }
    const double T_last = options.T9_low * mev_per_t9;
    if (!run.descend(std::fmin(with_rows ? run.y[0] : T_last, late_T))) return failed();
    const double T = run.y[0];
    pass->late_log_aT = run.log_a + std::log(T);
    Late &late = pass->late;
    late.T_MeV = T;
    late.Tnue_over_T = run.y[1] / T;
    late.Tnumu_over_T = run.y[2] / T;
    if constexpr (C == temperatures) {
        late.neff_neutrinos =
            neff_per_species *
            (pow4(late.Tnue_over_T) + (model.neutrino_species - 1.0) * pow4(late.Tnumu_over_T));
    } else {
        // rho_nu at mu/T = eta is F3(eta)/F3(0) times that at mu = 0
        late.mu_nue_over_Tnue = run.y[3];
        late.mu_numu_over_Tnumu = run.y[4];
        const double e = neutrino_gas(run.y[3]).rho / neutrino_rho;
        const double m = neutrino_gas(run.y[4]).rho / neutrino_rho;
        late.neff_neutrinos =
            neff_per_species * (pow4(late.Tnue_over_T) * e +
                                (model.neutrino_species - 1.0) * pow4(late.Tnumu_over_T) * m);
    }
    const double dark_over_T = model.dark_aT * std::exp(-run.log_a) / T;
    late.neff = late.neff_neutrinos + model.extra_radiation * neff_per_species * pow4(dark_over_T);
    return true;
}

bool integrate_model(const Options &options, const PreciseModel &model, double T0, double Tnu0,
                     double step, bool with_rows,
                     const std::function<void(int rows_done)> &progress, Pass *pass,
                     std::string *error) {
    return model.chemical_potentials
               ? integrate<5>(options, model, T0, Tnu0, step, with_rows, progress, pass, error)
               : integrate<temperatures>(options, model, T0, Tnu0, step, with_rows, progress, pass,
                                         error);
}

}  // namespace

// With z = m/T, v = sqrt((E - m)/T), y = E/T = v^2 + z, q = p/T = v sqrt(v^2 + 2z),
// dp = (y/q) 2 v T dv and n_F = e^-z e^-v^2 c, c = 1/(1 + e^-y) = 1 - n_F e^z ...
// For J = Int g(p) n_F dp with g free of T, dn_F/dT = (E/T^2) n_F (1 - n_F) and
// 1 - 2 n_F = tanh(y/2) = 2c - 1 give
//   J' = (1/T) Int g y n_F (1 - n_F) dp,  J'' = (1/T^2) Int g y (y tanh(y/2) - 2) n_F (1 - n_F) dp,
// with n_F (1 - n_F) = e^-z e^-v^2 c^2.  For I, g = T q^2/y; for K, g = T (q^2 + y^2)/y;
// with s = 2v/q = 2/sqrt(v^2 + 2z):
//   I = T^2 e^-z Int s q^2 e^-v^2 c,  I' = T e^-z Int s q^2 y e^-v^2 c^2,
//   I'' = e^-z Int s q^2 y (y tanh - 2) e^-v^2 c^2, and K alike with q^2 + y^2.
QedPressure qed_pressure(double T, int order) {
    if (order == 0) return {};  // no correction
    const double z = electron_mass / T;
    double I0 = 0.0, I1 = 0.0, I2 = 0.0, K0 = 0.0, K1 = 0.0, K2 = 0.0;
    gauss_legendre(0.0, pair_v_max, pair_panels, [&, z](double v, double weight) {
        const double w = v * v;
        const double y = w + z;
        const double root = std::sqrt(w + 2.0 * z);
        const double q2 = w * (w + 2.0 * z);
        const double c = 1.0 / (1.0 + std::exp(-y));
        const double base = weight * 2.0 / root * std::exp(-w) * c;
        const double slope = base * c * y;
        const double curve = slope * (y * (2.0 * c - 1.0) - 2.0);
        I0 += base * q2;
        I1 += slope * q2;
        I2 += curve * q2;
        K0 += base * (q2 + y * y);
        K1 += slope * (q2 + y * y);
        K2 += curve * (q2 + y * y);
    });
    const double ez = std::exp(-z);
    const double I = T * T * ez * I0, dI = T * ez * I1, d2I = ez * I2;
    const double a = e2 / (6.0 * pi2), b = e2 / (2.0 * pi2 * pi2);
    QedPressure p = {-a * T * T * I - b * I * I, -a * (2.0 * T * I + T * T * dI) - 2.0 * b * I * dI,
                     -a * (2.0 * I + 4.0 * T * dI + T * T * d2I) - 2.0 * b * (dI * dI + I * d2I)};
    if (order < 3) return p;
    // m_D^2 = D = (2 e^2/pi^2) K; P3 = T D^(3/2) / (12 pi).
    const double k = 2.0 * e2 / pi2;
    const double D = k * T * T * ez * K0, dD = k * T * ez * K1, d2D = k * ez * K2;
    if (!(D > 0.0)) return p;
    const double root = std::sqrt(D);
    const double twelve_pi = 12.0 * pi;
    p.P += T * D * root / twelve_pi;
    p.dP_dT += (D * root + 1.5 * T * root * dD) / twelve_pi;
    p.d2P_dT2 += (3.0 * root * dD + 0.75 * T * dD * dD / root + 1.5 * T * root * d2D) / twelve_pi;
    return p;
}

TransferFactors transfer_factors(double z, double r, double g_left, double g_right) {
    const double z_max = transfer_z_step * (transfer_z_points - 1);
    if (!(z <= z_max)) return {0.0, 0.0, 0.0};
    // z from 0 to the last point; r from the second point to the last but one
    const Cell at_z = cell_of(z / transfer_z_step, 0, transfer_z_points + 1);
    const Cell at_r = cell_of((r - transfer_r_low) / transfer_r_step, 1, transfer_r_points);
    const double kappa = g_left * g_right / (g_left * g_left + g_right * g_right);
    return {std::exp(interpolate(annihilation_log, at_z, at_r)) *
                (1.0 + kappa * interpolate(annihilation_mixed, at_z, at_r)),
            std::exp(interpolate(scattering_log, at_z, at_r)) *
                (1.0 + kappa * interpolate(scattering_mixed, at_z, at_r)),
            std::exp(interpolate(number_log, at_z, at_r)) *
                (1.0 + kappa * interpolate(number_mixed, at_z, at_r))};
}

Transfer energy_transfer(double T, double Tnue, double Tnumu, double neutrino_species,
                         TransferRates rates) {
    const double scale = fermi_constant * fermi_constant / (pi2 * pi2 * pi);
    const double exchange = transfer_function(Tnumu, Tnue);
    if (rates == TransferRates::massless) {
        constexpr double s = weak_mixing;
        return {scale * ((1.0 + 4.0 * s + 8.0 * s * s) * transfer_function(T, Tnue) +
                         (neutrino_species - 1.0) * exchange),
                scale * ((1.0 - 4.0 * s + 8.0 * s * s) * transfer_function(T, Tnumu) - exchange)};
    }
    constexpr double gR = coupling_right, gLe = coupling_left_e, gLmu = coupling_left_mu;
    const double z = electron_mass / T;
    const TransferFactors Se = transfer_factors(z, Tnue / T, gLe, gR);
    const TransferFactors Smu = transfer_factors(z, Tnumu / T, gLmu, gR);
    return {scale * (4.0 * (gLe * gLe + gR * gR) * plasma_transfer(T, Tnue, Se) +
                     (neutrino_species - 1.0) * exchange),
            scale * (4.0 * (gLmu * gLmu + gR * gR) * plasma_transfer(T, Tnumu, Smu) - exchange)};
}

NeutrinoGas neutrino_gas(double eta) {
    constexpr double zeta3 = 1.2020569031595942, ln2 = 0.69314718055994531;
    const double e = eta, e2 = e * e, e3 = e2 * e, e4 = e2 * e2;
    const double F1 = pi2 / 12.0 + ln2 * e + e2 / 4.0 + e3 / 24.0 - e4 * e / 960.0;
    const double F2 =
        1.5 * zeta3 + pi2 / 6.0 * e + ln2 * e2 + e3 / 6.0 + e4 / 48.0 - e4 * e2 / 2880.0;
    const double F3 = 7.0 * pi2 * pi2 / 120.0 + 4.5 * zeta3 * e + pi2 / 4.0 * e2 + ln2 * e3 +
                      e4 / 8.0 + e4 * e / 80.0 - e4 * e3 / 6720.0;
    // dF2/deta = 2 F1, dF3/deta = 3 F2
    return {F2 / pi2, 2.0 * F1 / pi2, F3 / pi2, 3.0 * F2 / pi2};
}

TransferWithNumbers transfer_with_numbers(double T, double Tnue, double Tnumu, double eta_e,
                                          double eta_mu, double neutrino_species,
                                          TransferRates rates) {
    const double scale = fermi_constant * fermi_constant / (pi2 * pi2 * pi);
    const double le = std::exp(eta_e), lm = std::exp(eta_mu);
    double Ke = 0.0, Kmu = 0.0;
    TransferFactors Se{1.0, 1.0, 1.0}, Smu{1.0, 1.0, 1.0};
    if (rates == TransferRates::massless) {
        constexpr double s = weak_mixing;
        Ke = 1.0 + 4.0 * s + 8.0 * s * s;
        Kmu = 1.0 - 4.0 * s + 8.0 * s * s;
    } else {
        constexpr double gR = coupling_right, gLe = coupling_left_e, gLmu = coupling_left_mu;
        Ke = 4.0 * (gLe * gLe + gR * gR);
        Kmu = 4.0 * (gLmu * gLmu + gR * gR);
        const double z = electron_mass / T;
        Se = transfer_factors(z, Tnue / T, gLe, gR);
        Smu = transfer_factors(z, Tnumu / T, gLmu, gR);
    }
    const double T4 = pow4(T);
    const auto energy = [T, T4](double Tnu, double l, const TransferFactors &S) {
        const double Tnu4 = pow4(Tnu);
        return 32.0 * annihilation_factor * S.annihilation *
                   (T4 * T4 * T - l * l * Tnu4 * Tnu4 * Tnu) +
               56.0 * scattering_factor * S.scattering * l * T4 * Tnu4 * (T - Tnu);
    };
    const auto number = [T4](double Tnu, double l, const TransferFactors &S) {
        const double Tnu4 = pow4(Tnu);
        return 8.0 * number_factor * S.number * (T4 * T4 - l * l * Tnu4 * Tnu4);
    };
    const double Te4 = pow4(Tnue), Tm4 = pow4(Tnumu);
    const double exchange =
        32.0 * annihilation_factor * (lm * lm * Tm4 * Tm4 * Tnumu - le * le * Te4 * Te4 * Tnue) +
        56.0 * scattering_factor * le * lm * Tm4 * Te4 * (Tnumu - Tnue);
    const double exchange_number =
        8.0 * number_factor * (lm * lm * Tm4 * Tm4 - le * le * Te4 * Te4);
    const double others = neutrino_species - 1.0;
    return {scale * (Ke * energy(Tnue, le, Se) + others * exchange),
            scale * (Kmu * energy(Tnumu, lm, Smu) - exchange),
            scale * (Ke * number(Tnue, le, Se) + others * exchange_number),
            scale * (Kmu * number(Tnumu, lm, Smu) - exchange_number)};
}

PreciseRatesMu precise_rates(const PreciseModel &model, double log_a, const PreciseStateMu &y) {
    const double T = y[0], Tnue = y[1], Tnumu = y[2];
    const double others = model.neutrino_species - 1.0;
    const Plasma p = plasma(T, model.qed_order);
    const NeutrinoGas ge = neutrino_gas(y[3]), gmu = neutrino_gas(y[4]);
    const double Tdark = model.dark_aT * std::exp(-log_a);
    const double rho_free = ge.rho * pow4(Tnue) + others * gmu.rho * pow4(Tnumu) +
                            neutrino_rho * model.extra_radiation * pow4(Tdark);
    const double rho = p.rho + rho_free;
    const double hubble = std::sqrt(8.0 * pi * rho / 3.0) / planck_mass;
    const TransferWithNumbers c =
        model.neutrino_transfer
            ? transfer_with_numbers(T, Tnue, Tnumu, y[3], y[4], model.neutrino_species, model.rates)
            : TransferWithNumbers{0.0, 0.0, 0.0, 0.0};
    // dn/dN and drho/dN of a flavour, solved for dT_nu/dN and deta/dN
    const auto flavour = [hubble](double Tnu, const NeutrinoGas &g, double energy, double number,
                                  double *dTnu, double *deta) {
        const double T3 = Tnu * Tnu * Tnu, T4 = T3 * Tnu;
        const double dn = -3.0 * g.n * T3 + number / hubble;
        const double drho = -4.0 * g.rho * T4 + energy / hubble;
        const double n_T = 3.0 * g.n * Tnu * Tnu, n_eta = g.dn_deta * T3;
        const double rho_T = 4.0 * g.rho * T3, rho_eta = g.drho_deta * T4;
        const double det = n_T * rho_eta - n_eta * rho_T;
        *dTnu = (rho_eta * dn - n_eta * drho) / det;
        *deta = (n_T * drho - rho_T * dn) / det;
    };
    PreciseStateMu d{};
    flavour(Tnue, ge, c.nue, c.nue_number, &d[1], &d[3]);
    flavour(Tnumu, gmu, c.numu, c.numu_number, &d[2], &d[4]);
    d[0] = -(3.0 * (p.rho + p.pressure) + (c.nue + others * c.numu) / hubble) / p.drho_dT;
    d[5] = 1.0 / hubble;
    return {d, hubble, rho, p.pressure + rho_free / 3.0};
}

PreciseRates precise_rates(const PreciseModel &model, double log_a, const PreciseState &y) {
    const double T = y[0], Tnue = y[1], Tnumu = y[2];
    const double others = model.neutrino_species - 1.0;
    const Plasma p = plasma(T, model.qed_order);
    const double Tdark = model.dark_aT * std::exp(-log_a);
    const double rho_free =
        neutrino_rho * (pow4(Tnue) + others * pow4(Tnumu) + model.extra_radiation * pow4(Tdark));
    const double rho = p.rho + rho_free;
    const double hubble = std::sqrt(8.0 * pi * rho / 3.0) / planck_mass;
    const Transfer c = model.neutrino_transfer
                           ? energy_transfer(T, Tnue, Tnumu, model.neutrino_species, model.rates)
                           : Transfer{0.0, 0.0};
    const double heat_capacity_nu = 4.0 * neutrino_rho;  // drho_nu/dT_nu over T_nu^3
    const double dTnue = -Tnue + c.nue / (hubble * heat_capacity_nu * Tnue * Tnue * Tnue);
    const double dTnumu = -Tnumu + c.numu / (hubble * heat_capacity_nu * Tnumu * Tnumu * Tnumu);
    // 3 (rho + P) of the plasma = 4 rho_g + 3 (rho_e + P_e) + 3 T P_int'.
    const double dT =
        -(3.0 * (p.rho + p.pressure) + (c.nue + others * c.numu) / hubble) / p.drho_dT;
    return {{dT, dTnue, dTnumu, 1.0 / hubble}, hubble, rho, p.pressure + rho_free / 3.0};
}

bool generate_precise(const Options &options, std::vector<Row> *rows, std::string *error,
                      const std::function<void(int rows_done)> &progress, Late *late) {
    const double T0 = options.precise_start_MeV;
    // Without the transfer the neutrinos start where an instantaneous
    // decoupling far above leaves them: T_nu^3 = T^3 s / (s/T^3)_massless,
    // with the ideal plasma's entropy (the pairs' mass at T0 would otherwise
    // show in N_eff); with it they share the plasma's temperature.
    const Plasma ideal = plasma(T0, 0);
    const double Tnu_decoupled =
        T0 * std::cbrt(entropy(ideal, T0).s / (plasma_entropy_massless * T0 * T0 * T0));
    PreciseModel model;
    model.neutrino_species = options.neutrino_species;
    model.extra_radiation = options.extra_radiation;
    model.neutrino_transfer = options.neutrino_transfer;
    model.rates = options.massless_rates ? TransferRates::massless : TransferRates::exact;
    model.chemical_potentials = options.chemical_potentials;
    model.qed_order = options.qed_order;
    // Dark radiation redshifts freely at T_dark = (4/11)^(1/3) (a T)_late / a,
    // so that it adds extra_radiation to the late N_eff (to ~1e-9); (a T)_late
    // depends a little on the expansion it drives, so coarse passes straight
    // to the late universe repeat until it settles, and then the rows are
    // made on the fine steps (one pass without dark radiation).
    const double four_elevenths = std::cbrt(4.0 / 11.0);
    model.dark_aT = Tnu_decoupled;
    const double Tnu0 = options.neutrino_transfer ? T0 : Tnu_decoupled;
    Pass pass;
    for (int k = 0; options.extra_radiation > 0.0 && k < dark_passes; ++k) {
        if (!integrate_model(options, model, T0, Tnu0, dark_step, false, nullptr, &pass, error)) {
            return false;
        }
        const double settled = four_elevenths * std::exp(pass.late_log_aT);
        const bool agrees = std::fabs(settled / model.dark_aT - 1.0) <= dark_agreement;
        model.dark_aT = settled;
        if (agrees) break;
    }
    if (!integrate_model(options, model, T0, Tnu0, options.precise_step, true, progress, &pass,
                         error)) {
        return false;
    }
    // eta = n_b / n_gamma with n_b a^3 conserved and n_gamma ~ T^3:
    // eta / eta_final = ((a T)_late / (a T))^3.
    *rows = std::move(pass.rows);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const double ratio = std::exp(pass.late_log_aT - pass.log_aT[i]);
        (*rows)[i].eta_ratio_e9 = ratio * ratio * ratio * 1e9;
    }
    if (late != nullptr) *late = pass.late;
    if (!strictly_monotonic(*rows)) {
        *error = "neighbouring rows share a time or a temperature: use fewer rows";
        return false;
    }
    return true;
}

}  // namespace bbn::history
