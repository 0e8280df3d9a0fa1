#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The electron-mass factors of the precise thermal history's energy
transfers (tools/history/transfer_table.h), from the exact 2 -> 2 collision
integrals with Fermi-Dirac electrons and neutrinos, Pauli blocking of every
final state and the electron mass kept (numpy, float64).

The precise history's transfer rates are the massless, Maxwell-Boltzmann
forms times constant Fermi-Dirac factors f_a = 0.884 and f_s = 0.829,

    annihilation  (G_F^2/pi^5) 4 (g_L^2 + g_R^2) 32 f_a S_a (T^9 - T_nu^9)
    scattering    (G_F^2/pi^5) 4 (g_L^2 + g_R^2) 56 f_s S_s T^4 T_nu^4 (T - T_nu)

and the annihilation's rate of pairs made (for the neutrinos' chemical
potentials), (G_F^2/pi^5) 4 (g_L^2 + g_R^2) 4 f_n S_n (T^8 - T_nu^8), f_n = 0.852,

and S_a, S_s, functions of z = m_e/T and r = T_nu/T, are the exact rates
over these forms: S = 1.0001 at z = 0, r = 1 (the exact massless integrals
give f_a = 0.8841, f_s = 0.8287, f_n = 0.8523).  With kappa = g_L g_R/(g_L^2 + g_R^2),

    S = exp(L) (1 + kappa M),

L the logarithm of the part of the rate that goes with g_L^2 + g_R^2 (over
its form) and M the part that goes with g_L g_R over it.  The table holds L
and M of each process at z = 0, 0.1, ..., 20 and r = 0.60, 0.65, ..., 1.05
(the interpolation uses r from 0.65 to 1, the points outside give it its
slopes at the ends); at r = 1 the rates and their forms both vanish, and S is
the ratio of their derivatives in 1/T_nu.

The integrals.  Per neutrino flavour (neutrino and antineutrino), with
dPi = d^3p/((2 pi)^3 2E) and the squared matrix elements summed over all
spins,

    annihilation e-(1) e+(2) -> nu(3) nubar(4):
      sum|M|^2 = 128 G_F^2 [g_L^2 (p1.p4)(p2.p3) + g_R^2 (p1.p3)(p2.p4) + g_L g_R m^2 (p3.p4)]
      rate = Int dPi1..4 (2pi)^4 delta^4 sum|M|^2 (E1 + E2) [f1 f2 (1-f3)(1-f4) - f3 f4 (1-f1)(1-f2)]
    scattering nu(1) e(2) -> nu(3) e(4), summed over nu, nubar, e-, e+:
      sum|M|^2 = 64 G_F^2 [(g_L^2 + g_R^2)((s - m^2)^2 + (u - m^2)^2) + 4 g_L g_R m^2 t]
      rate = Int dPi1..4 (2pi)^4 delta^4 sum|M|^2 (E3 - E1) f1 f2 (1-f3)(1-f4)

With f/(1-f) = e^(-E/T) the statistics become prod(1-f) times
e^-E/T - e^-E/T_nu (annihilation) or e^-E/T (e^-E1 d - e^-E3 d)/2, d = 1/T_nu - 1/T
(scattering, antisymmetrised).  The total momentum P = (E, k) of the pair,
s = P^2, is integrated over; in the pair's rest frame each side is a
two-body state at one polar angle to k (cos c_in, cos c_out) and their
relative azimuth.  Every statistical factor depends on one side's angle
alone and the matrix element is a quadratic in the cosine of the angle
between the sides, so the azimuth is integrated exactly and what is left is
a sum of products of one-dimensional moments of each side:

    rate = Int d^4P/(2pi)^4 (p_in/(16 pi^2 sqrt s)) (p_out/(16 pi^2 sqrt s)) (2pi)^2
           Int dc_in dc_out <sum|M|^2 W>_azimuth

with s = s_min + w^2 and (w, k) in polar coordinates, Gauss-Legendre
everywhere (64 x 16 points outside, 20 a side); the integrals converge to
about 1e-6, far below what the interpolation of the table leaves.  --check
also holds the massless limits to their closed forms (Maxwell-Boltzmann
statistics give exactly 32, 56 and 4, S f = 1; Fermi-Dirac ones f_a = 0.8841,
f_s = 0.8287 and f_n = 0.8523), and the Maxwell-Boltzmann annihilation with the mass and
both couplings to the integral of its cross-section over s with a Bessel
function K_2 (mpmath).

    scripts/reference/transfer_table.py --check tools/history/transfer_table.h
"""

import mpmath
import numpy as np
from numpy.polynomial.legendre import leggauss

from generated_block import main

annihilation_factor = 0.884  # f_a of the massless form
scattering_factor = 0.829  # f_s
number_factor = 0.852  # f_n, of the annihilation's number rate

z_step, z_points = 0.1, 201
r_low, r_step, r_points = 0.60, 0.05, 10

rho_points, rho_panels, angle_points, side_points = 8, 8, 16, 20
# the integrands fall as e^-E: they are cut where E is this far above threshold
energy_cut = 50.0


def gauss(a, b, n, panels=1):
    x, w = leggauss(n)
    h = (b - a) / panels
    nodes = np.concatenate([a + j * h + (x + 1) * h / 2 for j in range(panels)])
    return nodes, np.concatenate([w * h / 2] * panels)


def unblocked(E, T):
    """1 - f of a Fermi-Dirac distribution at temperature T."""
    return 1.0 / (1.0 + np.exp(-E / T))


def pair_momenta(s_min):
    """Points and weights over the pair's s = s_min + w^2 and momentum k,
    with the polar Jacobian."""
    rho_max = np.sqrt((np.sqrt(s_min) + energy_cut) ** 2 - s_min)
    rho, w_rho = gauss(0.0, rho_max, rho_points, rho_panels)
    angle, w_angle = gauss(0.0, np.pi / 2, angle_points)
    R, A = np.meshgrid(rho, angle, indexing="ij")
    weight = np.outer(w_rho, w_angle) * R
    return (R * np.cos(A)).ravel(), (R * np.sin(A)).ravel(), weight.ravel()


_c, _cw = leggauss(side_points)
cosines, cosine_weights = _c[None, :], _cw


def moments(values):
    """Int c^n g(c) dc for n = 0, 1, 2 over one side's polar angle."""
    return tuple((values * cosine_weights * cosines**n).sum(-1) for n in range(3))


def paired(G, H, a0, a1, a2):
    """Int dc_in dc_out <a0 + a1 x + a2 x^2> G(c_in) H(c_out), x the cosine
    between the sides averaged over their azimuth:
    <x> = c_in c_out, <x^2> = c_in^2 c_out^2 + (1 - c_in^2)(1 - c_out^2)/2."""
    return (
        a0 * G[0] * H[0] + a1 * G[1] * H[1] + a2 * (G[2] * H[2] + 0.5 * (G[0] - G[2]) * (H[0] - H[2]))
    )


def annihilation(z, r, fermi_dirac=True, number=False):
    """The (g_L^2 + g_R^2) and g_L g_R parts of the rate over the massless
    form 4 (g_L^2 + g_R^2) 32 f_a (T^9 - T_nu^9), in units T = 1, m = z; with
    `number`, those of the rate of pairs made over 4 (g_L^2 + g_R^2) 4 f_n (T^8 - T_nu^8)."""
    w, k, weight = pair_momenta(4 * z * z)
    s = 4 * z * z + w * w
    E = np.sqrt(s + k * k)
    root_s = np.sqrt(s)
    electron = E[:, None] / 2 + (k * (w / 2) / root_s)[:, None] * cosines  # p_e = w/2
    neutrino = E[:, None] / 2 + (k / 2)[:, None] * cosines
    if fermi_dirac:
        G = moments(unblocked(electron, 1.0) * unblocked(E[:, None] - electron, 1.0))
        H = moments(unblocked(neutrino, r) * unblocked(E[:, None] - neutrino, r))
    else:
        G = H = moments(np.ones_like(electron))
    power = 8 if number else 9
    if r == 1.0:  # d/d(1/T_nu) of e^-E - e^-E/T_nu, and of T^9 - T_nu^9
        statistics, form = np.exp(-E) * E, float(power)
    else:
        statistics, form = -np.exp(-E) * np.expm1(-E * (1.0 / r - 1.0)), 1.0 - r**power
    # sum|M|^2 = 8 G_F^2 s [(g_L^2 + g_R^2)(s + w^2 x^2) + 8 g_L g_R z^2]
    zero = np.zeros_like(s)
    both = paired(G, H, s, zero, w * w)
    mixed = paired(G, H, 8 * z * z + zero, zero, zero)
    jacobian = weight * k * k * w * w * root_s * statistics / 128.0
    if number:  # each pair counts once, not with its energy
        jacobian = jacobian / E
    scale = 16.0 * number_factor * form if number else 128.0 * annihilation_factor * form
    return (jacobian * both).sum() / scale, (jacobian * mixed).sum() / scale


def scattering(z, r, fermi_dirac=True):
    """The same for the scattering, over 4 (g_L^2 + g_R^2) 56 f_s T^4 T_nu^4 (T - T_nu)."""
    w, k, weight = pair_momenta(z * z)
    s = z * z + w * w
    E = np.sqrt(s + k * k)
    root_s = np.sqrt(s)
    p = w * w / (2 * root_s)  # each side's momentum in the rest frame
    neutrino = (p / root_s)[:, None] * (E[:, None] + k[:, None] * cosines)
    if fermi_dirac:
        q = unblocked(neutrino, r) * unblocked(E[:, None] - neutrino, 1.0)
    else:
        q = np.ones_like(neutrino)
    if r == 1.0:  # d/d(1/T_nu): (E3 - E1)^2 / 2, and of T^4 T_nu^4 (T - T_nu)
        sides = [(q * neutrino**2, q, 0.5), (q, q * neutrino**2, 0.5), (q * neutrino, q * neutrino, -1.0)]
        form = 1.0
    else:
        d = 1.0 / r - 1.0
        u = q * np.exp(-neutrino * d)
        sides = [(u, q * neutrino, 0.5), (q, u * neutrino, -0.5), (u * neutrino, q, -0.5), (q * neutrino, u, 0.5)]
        form = r**4 * (1.0 - r)
    # sum|M|^2 / (64 G_F^2): (g_L^2 + g_R^2)[(s - z^2)^2 + (u - z^2)^2] + 4 g_L g_R z^2 t,
    # t = -2p^2 (1 - x), u - z^2 = -(s - z^2) + 2p^2 (1 - x)
    p2 = p * p
    a = s - z * z
    b = a - 2 * p2
    zero = np.zeros_like(s)
    both = mixed = 0.0
    for g, h, sign in sides:
        G, H = moments(g), moments(h)
        both = both + sign * paired(G, H, a * a + b * b, 4 * b * p2, 4 * p2 * p2)
        mixed = mixed + sign * paired(G, H, -8 * z * z * p2, 8 * z * z * p2, zero)
    jacobian = weight * k * k * (w / E) * (p2 / s) * np.exp(-E) * 0.25
    scale = 4.0 * 56.0 * scattering_factor * form
    return (jacobian * both).sum() / scale, (jacobian * mixed).sum() / scale


def rows(values):
    return ["    {%s}," % ", ".join("%.6e" % v for v in row) for row in values]


def generate():
    zs = [z_step * i for i in range(z_points)]
    rs = [round(r_low + r_step * j, 10) for j in range(r_points)]
    tables = {name: [] for name in ("a_log", "a_mix", "s_log", "s_mix", "n_log", "n_mix")}
    for z in zs:
        cells = [annihilation(z, r) + scattering(z, r) + annihilation(z, r, number=True) for r in rs]
        tables["a_log"].append([np.log(c[0]) for c in cells])
        tables["a_mix"].append([c[1] / c[0] for c in cells])
        tables["s_log"].append([np.log(c[2]) for c in cells])
        tables["s_mix"].append([c[3] / c[2] for c in cells])
        tables["n_log"].append([np.log(c[4]) for c in cells])
        tables["n_mix"].append([c[5] / c[4] for c in cells])
    block = [
        "constexpr double transfer_z_step = %r;  // z = m_e/T from 0" % z_step,
        "constexpr int transfer_z_points = %d;" % z_points,
        "constexpr double transfer_r_low = %r, transfer_r_step = %r;  // r = T_nu/T" % (r_low, r_step),
        "constexpr int transfer_r_points = %d;" % r_points,
    ]
    comments = {
        "a_log": "ln of the annihilation's (g_L^2 + g_R^2) part over its massless form",
        "a_mix": "the annihilation's g_L g_R part over its (g_L^2 + g_R^2) part",
        "s_log": "ln of the scattering's (g_L^2 + g_R^2) part over its massless form",
        "s_mix": "the scattering's g_L g_R part over its (g_L^2 + g_R^2) part",
        "n_log": "ln of the annihilation's number rate, (g_L^2 + g_R^2) part, over its massless form",
        "n_mix": "the number rate's g_L g_R part over its (g_L^2 + g_R^2) part",
    }
    names = {"a_log": "annihilation_log", "a_mix": "annihilation_mixed",
             "s_log": "scattering_log", "s_mix": "scattering_mixed",
             "n_log": "number_log", "n_mix": "number_mixed"}
    for key in ("a_log", "a_mix", "s_log", "s_mix", "n_log", "n_mix"):
        block += [
            "",
            "// %s, [z][r]." % comments[key],
            "constexpr double %s[transfer_z_points][transfer_r_points] = {" % names[key],
        ]
        block += rows(tables[key])
        block.append("};")
    return block


def maxwell_boltzmann_annihilation(z, g_left, g_right):
    """The rate of e+e- -> nu nubar into cold neutrinos with Maxwell-Boltzmann
    electrons of mass z (T = 1, G_F = 1) from the cross-section:
    (g_e^2 T / (32 pi^4)) Int_{4m^2} ds sigma(s) (s - 4m^2) s K_2(sqrt(s)/T), g_e = 2,
    sigma = s/(6 pi beta) [(g_L^2 + g_R^2)(1 - m^2/s) + 6 g_L g_R m^2/s]."""
    m2 = z * z

    def sigma(s):
        beta = mpmath.sqrt(1 - 4 * m2 / s)
        return s / (6 * mpmath.pi * beta) * ((g_left**2 + g_right**2) * (1 - m2 / s) + 6 * g_left * g_right * m2 / s)

    integral = mpmath.quad(
        lambda s: sigma(s) * (s - 4 * m2) * s * mpmath.besselk(2, mpmath.sqrt(s)), [4 * m2, 4 * m2 + 10, mpmath.inf]
    )
    return float(4 / (32 * mpmath.pi**4) * integral)


def check_limits(_text):
    """The massless limits against their closed forms, and the massive
    Maxwell-Boltzmann annihilation against its cross-section."""
    for z in (0.5, 2.5):
        for g_left in (0.727, -0.273):
            g_right = 0.233
            both, mixed = annihilation(z, 1e-6, fermi_dirac=False)  # T_nu -> 0
            kappa = g_left * g_right / (g_left**2 + g_right**2)
            ours = (both + kappa * mixed) * annihilation_factor * 128 * (g_left**2 + g_right**2) / np.pi**5
            want = maxwell_boltzmann_annihilation(z, g_left, g_right)
            if abs(ours / want - 1) > 1e-7:
                return "Maxwell-Boltzmann annihilation at z = %g, g_L = %g: %.9g, the cross-section gives %.9g" % (
                    z,
                    g_left,
                    ours,
                    want,
                )
    for r in (1.0, 0.9, 0.7):
        for fermi_dirac, f_a, f_s, tolerance in ((False, 1.0, 1.0, 1e-7), (True, 0.8841, 0.8287, 1e-4)):
            a = annihilation(0.0, r, fermi_dirac)[0] * annihilation_factor
            s = scattering(0.0, r, fermi_dirac)[0] * scattering_factor
            n = annihilation(0.0, r, fermi_dirac, number=True)[0] * number_factor
            if fermi_dirac and r != 1.0:
                continue  # the blocking makes the exact rates depart from the forms' T dependence
            f_n = 0.8523 if fermi_dirac else 1.0
            if abs(a / f_a - 1) > tolerance or abs(s / f_s - 1) > tolerance or abs(n / f_n - 1) > tolerance:
                return "massless limit at r = %g (Fermi-Dirac %s): %.6g %.6g %.6g" % (r, fermi_dirac, a, s, n)
    return None


if __name__ == "__main__":
    main("transfer_table.py", generate, check_limits)
