# SPDX-License-Identifier: BSD-3-Clause
"""The converged n<->p Born rates (rate_pn_born) against the same integrals
in 20-digit arithmetic (mpmath), and the factors the freeze-out applies."""

import math

import pytest

import bbnrates

mpmath = pytest.importorskip("mpmath")

# rate_pn_enu's constants: k * 1e9 K and m_e in GeV, (m_n - m_p)/m_e, 2 pi alpha.
K, ME = "8.61733e-05", "0.0005109989461"
Q, COULOMB = "2.5309879401334445", "0.045850621150902875"


def reference(process, T9, Tnu9):
    """Process 1-4 of rate_pn_enu with no energy offset over 1 <= E < inf, in
    u = sqrt(E - 1) (smooth at the lower end), on panels of the smaller
    temperature (in m_e), finer towards E = 1."""
    mp = mpmath.mp
    with mpmath.workdps(20):
        k, me, q, c = (mpmath.mpf(x) for x in (K, ME, Q, COULOMB))
        theta, theta_nu = mpmath.mpf(T9) * k / me, mpmath.mpf(Tnu9) * k / me

        def integrand(u):
            E = 1 + u * u
            p = u * mpmath.sqrt(2 + u * u)
            if p == 0:
                return mp.zero
            eta = c * E / p
            if process == 1:
                v = eta / -mpmath.expm1(-eta) * (q - E) ** 2 / (
                    (1 + mpmath.exp(-E / theta)) * (1 + mpmath.exp(-(q - E) / theta_nu)))
            elif process == 2:
                v = (q + E) ** 2 / ((1 + mpmath.exp(E / theta)) *
                                    (1 + mpmath.exp(-(q + E) / theta_nu)))
            elif process == 3:
                v = eta / -mpmath.expm1(-eta) * (q + E) ** 2 / (
                    (1 + mpmath.exp(-E / theta)) * (1 + mpmath.exp((q + E) / theta_nu)))
            else:
                v = eta / mpmath.expm1(eta) * (q - E) ** 2 / (
                    (1 + mpmath.exp(E / theta)) * (1 + mpmath.exp((q - E) / theta_nu)))
            return p * E * v * 2 * u  # dE = 2u du

        step = min(theta, theta_nu)
        end = q + 60 * max(theta, theta_nu)
        points, E = [mp.zero], mp.one
        while E < end:
            E += min(step, 3 * max(E - 1, mpmath.mpf("1e-4")))
            points.append(mpmath.sqrt(E - 1))
        return mpmath.quad(integrand, points)


# (T9, Tnu9): the freeze-out's range and beyond, Tnu9 from the standard
# history's to hotter and colder.
POINTS = [(0.1, 0.07), (0.87, 0.64), (1.0, 1.0), (1.0, 0.72), (3.0, 2.2), (10.0, 9.0),
          (100.0, 60.0)]


@pytest.mark.parametrize("T9, Tnu9", POINTS)
def test_the_integrals_are_converged_to_1e_9(T9, Tnu9):
    born = bbnrates.rate_pn_born(T9, Tnu9)
    for process in (1, 2, 3, 4):
        want = float(reference(process, T9, Tnu9))
        assert born.integrals[process - 1] == pytest.approx(want, rel=1e-9), process


def test_the_trapezoid_stays_below_the_converged_integrals():
    # rate_pn_enu's step is about max(T, T_nu) whatever its number of points:
    # -3.4 % (process 1) and -12 % (process 2) at T9 = Tnu9 = 1
    born = bbnrates.rate_pn_born(1.0, 1.0)
    short = [bbnrates.rate_pn_enu(1.0, 1.0, process=p) / born.integrals[p - 1] - 1 for p in (1, 2)]
    assert short[0] == pytest.approx(-0.034, abs=0.001)
    assert short[1] == pytest.approx(-0.123, abs=0.002)


def test_the_factors_are_one_on_the_standard_history_and_follow_the_neutrinos():
    history = bbnrates.ThermalHistory()
    table = history.table()
    for row in (0, 300, 500, 540):
        T9, Tnu9 = float(table["T9"][row]), float(table["Tnu9"][row])
        born = bbnrates.rate_pn_born(T9, Tnu9)
        assert born.Tnu9_standard == pytest.approx(Tnu9, rel=1e-12)
        assert (born.factor_np, born.factor_pn) == (1.0, 1.0)
    # a hotter nu_e speeds up n -> p (nu n -> p e) and p -> n (nubar p -> n e+)
    hotter = bbnrates.rate_pn_born(1.0, 1.01 * bbnrates.rate_pn_born(1.0, 1.0).Tnu9_standard)
    assert 1.0 < hotter.factor_np < 1.02 and 1.0 < hotter.factor_pn < 1.1
    standard = bbnrates.rate_pn_born(1.0, 1.0).Tnu9_standard
    assert standard / 1.0 == pytest.approx(0.7433, abs=1e-4)
    late = bbnrates.rate_pn_born(0.01, 0.01).Tnu9_standard / 0.01
    assert late == pytest.approx((4 / 11) ** (1 / 3), rel=1e-6)
    with pytest.raises(ValueError):
        bbnrates.rate_pn_born(0.0, 1.0)
