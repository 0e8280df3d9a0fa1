#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Reference values of the library's rates and table interpolation, evaluated
in 50-digit arithmetic (mpmath) from the fits written out once more here.

Every constant below is stated independently of the C++ sources; the tests
compare the compiled results with these values.  Beside each value goes its
rounding figure: a running bound on the error a double-precision evaluation
of the same formula can make, in units of 2^-53 relative (about the number
of roundings for a well-conditioned fit, far more where a series cancels).
The tests allow a small multiple of it, so a change of a constant by one
part in 10^9 fails wherever its term is not negligible.

  rate_references.py            write the tables into tests/data/reference/
  rate_references.py --check    regenerate in memory and exit 1 when the
                                committed tables differ

Run it with an interpreter that has mpmath (Debian: python3-mpmath).
"""
import argparse
import math
import pathlib
import sys
from fractions import Fraction as F

import mpmath
from mpmath import mpf

mpmath.mp.dps = 50

SCRIPT = "scripts/reference/rate_references.py"
ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "data" / "reference"
U = 2.0 ** -53
INF = float("inf")


# ---- Numbers with a bound on the error of their double evaluation --------

class N:
    """An exact value v and a bound r on the relative error that evaluating
    the same expression in double precision can have."""

    __slots__ = ("v", "r")

    def __init__(self, v, r=0.0):
        self.v = v
        self.r = r

    def _sum(self, o, sign):
        o = num(o)
        v = self.v + o.v if sign > 0 else self.v - o.v
        if v == 0:
            return N(v, INF)
        err = abs(self.v) * self.r + abs(o.v) * o.r
        return N(v, float(err / abs(v)) + U)

    def __add__(self, o): return self._sum(o, 1)
    def __radd__(self, o): return num(o)._sum(self, 1)
    def __sub__(self, o): return self._sum(o, -1)
    def __rsub__(self, o): return num(o)._sum(self, -1)
    def __neg__(self): return N(-self.v, self.r)

    def __mul__(self, o):
        o = num(o)
        return N(self.v * o.v, self.r + o.r + U)

    __rmul__ = __mul__

    def __truediv__(self, o):
        o = num(o)
        return N(self.v / o.v, self.r + o.r + U)

    def __rtruediv__(self, o): return num(o) / self

    def __pow__(self, p):
        if isinstance(p, int):
            if p == 0:
                return N(mpf(1))
            v = self.v ** p
            if abs(p) <= 3:  # repeated multiplication
                return N(v, abs(p) * self.r + (abs(p) - 1 + (p < 0)) * U)
            # a higher power may come from exp(p ln x)
            return N(v, abs(p) * self.r + (3 + abs(p * float(mpmath.log(self.v)))) * U)
        if isinstance(p, F) and p.denominator in (1, 2, 3, 6):
            # cube and square roots, their products and reciprocals
            e = mpf(p.numerator) / p.denominator
            return N(self.v ** e, float(abs(p)) * self.r + (2 + 2 * float(abs(p))) * U)
        # a real power, as exp(p ln x)
        e = mpf(p)
        v = self.v ** e
        return N(v, abs(float(p)) * self.r + (3 + abs(float(e * mpmath.log(self.v)))) * U)


def num(x):
    """A double constant (or an exact integer) as an exact number."""
    if isinstance(x, N):
        return x
    return N(mpf(float(x)) if isinstance(x, float) else mpf(x))


def exp(x):
    x = num(x)
    return N(mpmath.exp(x.v), float(abs(x.v)) * x.r + 2 * U)


def log(x):
    x = num(x)
    v = mpmath.log(x.v)
    return N(v, INF if v == 0 else float(x.r / abs(v)) + 2 * U)


def sqrt(x):
    x = num(x)
    return N(mpmath.sqrt(x.v), x.r / 2 + U)


def total(terms):
    s = terms[0]
    for t in terms[1:]:
        s = s + t
    return s


class Temp:
    """One temperature T9, exact, with its powers."""

    def __init__(self, x):
        self.x = x
        self.T = N(mpf(x))
        self._pw = {}

    def __call__(self, p):
        """T9^p, p an int, a Fraction or a float."""
        key = (type(p), p)
        if key not in self._pw:
            self._pw[key] = self.T ** p
        return self._pw[key]

    @property
    def ln(self):
        return log(self.T)


def series(t, coeffs, step):
    """Σ c_k·T9^(k·step), k from 0."""
    return total([c * t(step * k) if k else num(c) for k, c in enumerate(coeffs)])


def poly(t, coeffs):
    return series(t, coeffs, 1)


# ---- Fit vocabulary --------------------------------------------------------

def gamow(t, A, B, C=None):
    arg = -(B * t(F(-1, 3)))
    if C is not None:
        q = t.T / C
        arg = arg - q * q
    return A * t(F(-2, 3)) * exp(arg)


def poly_thirds(t, a1, a2, a3, a4, a5):
    return (1 + a1 * t(F(1, 3)) + a2 * t(F(2, 3)) + a3 * t.T + a4 * t(F(4, 3))
            + a5 * t(F(5, 3)))


def resonance(t, D, E):
    return D * t(F(-3, 2)) * exp(-(E / t.T))


def t9_eff(t, k):
    return t.T / (1 + k * t.T)


def t9_eff2(t, k, m):
    d = 1 + k * t.T
    return t.T / (d + m * t(F(5, 3)) / d ** F(2, 3))


def gamow_eff(t, A, B, Te):
    return A * Te ** F(5, 6) * t(F(-3, 2)) * exp(-(B / Te ** F(1, 3)))


def gamow_cutoff(t, A, B, C, D, E):
    s = 1 + E * t(F(1, 3))
    return (A * t(F(-2, 3)) * exp(-(B * t(F(-1, 3))) - C * t(F(2, 3)))
            * (1 - exp(-(D * (s * s)))))


def power_exp(t, A, a, E):
    """A·T9^a·exp(-E/T9)"""
    return A * t(a) * exp(-(E / t.T))


# ---- Deviation forms -------------------------------------------------------

DEFAULT = None


def pair(hi, lo):
    return (num(hi), num(lo))


def mirrored(d):
    return (-d, d)


def ratio_form(R, H, L):
    return (H / R - 1, L / R - 1)


def quadrature(m, e, R, H, L):
    e2 = num(e) * e
    dh = H / R - 1
    dl = L / R - 1
    return (sqrt(m * (dh * dh) + e2), -sqrt(m * (dl * dl) + e2))


def absolute_quadrature(m, e, R, sigma):
    e2 = num(e) * e
    s = sigma / R
    d = sqrt(m * (s * s) + e2)
    return (d, -d)


# ---- Slots 12-24 -----------------------------------------------------------

S16_R = [706493500.0, -492736677.238425, 673321357.1736319, -1365967089.3994067,
         1718115548.0346258, -662993273.9639357, -453676581.46835446, 483495192.9033479,
         -122167289.81712557]
S16_V = [351000000000.0, -507447657706.4073, 311209741698.9299, -132721198565.86942,
         79015754110.70865, -39825029214.84235, 20454195156.1715, -14832025658.250046,
         5110885965.380451, -3909348793.6349277, 3901670017.1412725, -1091952257.3895195,
         1210646464.0648174, -907356174.4271307, 284269180.4858251, -493578012.6698165,
         250250236.36054292]

S17_S = [6842303200.0, -14987996000.0, 17674863000.0, -10576906000.0, 2662200600.0,
         274475980.0, -335616080.0, 76425157.0, -5930913.9]
S17_H = [6863724100.0, -14998087000.0, 17654706000.0, -10549873000.0, 2652869500.0,
         272441470.0, -333425500.0, 75882824.0, -5884183.5]
S17_L = [5335637700.0, -10649687000.0, 12258644000.0, -7122143800.0, 1699125100.0,
         188485190.0, -201118800.0, 42410535.0, -3005281.4]

S20_S = [-6.194453277203594, 201.7432760051548, -2817.4051296076195, 22171.926490994258,
         -109072.97636789024, 355668.0024142403, -812513.0306179419, 1379646.4841892694,
         -1781592.8451228556, 1772252.0963024362, -1364133.4338787347, 810606.1958071451,
         -368351.0375876271, 125602.00856877993, -31095.323648099842, 5275.48295368989,
         -548.4032679748573, 26.334040198363052]
S20_H = [-2.6703059325264484, 103.19823960924714, -1597.1426434352331, 13244.37219953217,
         -65649.67419229684, 206135.95747657356, -434602.9565597139, 663735.6949855759,
         -750238.7765562678, 633398.9523744078, -398185.74145106773, 183727.33326277588,
         -60428.796285877674, 13409.7312116957, -1799.1783726456658, 110.22914339351317]
S20_L = [-2.5097249605312286, 96.99233152266518, -1501.097203707621, 12447.911377938311,
         -61701.779004447315, 193739.80829906635, -408467.7632418989, 623821.4226376609,
         -705122.5725742867, 595309.003680159, -374240.5257062942, 172678.7440993883,
         -56794.86257556095, 12603.326355107645, -1690.983348297709, 103.60042597400357]

S23_S = [-74966212.0, 20533495.0, 3954749100.0, -19411561000.0, 37907358000.0,
         -34313768000.0, 16262854000.0, -3996522800.0, 403338730.0]
S23_H = [46794127.0, -418832160.0, 1342213400.0, -1507736300.0, -945973590.0,
         3607324900.0, -2861038100.0, 940735670.0, -115471550.0]
S23_L = [-21541443.0, -459394930.0, 5520861500.0, -21453941000.0, 38266784000.0,
         -33068204000.0, 15165239000.0, -3630097900.0, 358414190.0]

S24_P = [30014189.0, -183661190.0, 1768813800.0, -8477226100.0, 20237351000.0,
         -19650068000.0, 794527620.0, 13132468000.0, -8209351000.0, -910992360.0,
         2781407900.0, -1078529300.0, 139933920.0]
S24_PH = [-25145.507, 1078731.8, -15899728.0, 171826250.0, -831030780.0, 2124345100.0,
          -2872313000.0, 2010404300.0, -438595880.0, -352933900.0, 298155670.0,
          -88920729.0, 9985091.5]
S24_PL = [-14997.544, 665017.06, -10880148.0, 112998750.0, -530971510.0, 1328882700.0,
          -1765295200.0, 1219657800.0, -268716140.0, -201198020.0, 170323250.0,
          -50416533.0, 5618818.2]
S24_Q = [-89654123.0, 386916730.0, 497212690.0, -258515820.0, 26444808.0, -1294641.9,
         -26831252.0, -109410880.0, 99899564.0]
S24_QH = [16425644.0, -119143650.0, 336593330.0, -768265700.0, 1823415800.0,
          -1996268300.0, 1246181100.0, -549787410.0, 142144660.0]
S24_QL = [-2997937.5, 5700657.0, 133078500.0, -781101370.0, 1733923000.0, -1828429600.0,
          1181618500.0, -503631580.0, 110261940.0]

S19_STEPS = [  # (bound, bound included, hi_dev) for T9 below the bound
    (0.1, False, 0.9), (0.15, True, 0.87), (0.25, True, 0.77), (0.35, True, 0.74),
    (0.45, True, 0.69), (0.55, True, 0.63), (0.65, True, 0.57), (0.75, True, 0.53),
    (0.85, True, 0.5), (0.95, True, 0.45), (1.25, True, 0.43), (1.75, True, 0.58),
    (2.25, True, 0.24), (2.75, True, 0.19), (3.25, True, 0.2), (3.75, True, 0.17),
    (4.25, True, 0.16), (4.75, True, 0.15), (5.0, True, 0.14)]


def slot12(t):
    T = t.T
    if t.x <= 1.5:
        R = 44216.0 * (1 + 3.75191 * T + 1.92934 * T ** 2 + 0.746503 * T ** 3
                       + 0.0197023 * T ** 4 + 3.00491e-06 * T ** 5) / (
            1 + 5.4678 * T + 5.62395 * T ** 2 + 0.489312 * T ** 3 + 0.00747806 * T ** 4)
        d = -0.00449213 * (1 + 3.08947 * T + 0.13277 * T ** 2 + 1.66472 * T ** 3) / (
            1 + 2.75245 * T + 1.40958 * T ** 2 + 0.8791 * T ** 3)
        return R, mirrored(d)
    R = 47420.0 * (1 - 0.8504 * t(F(1, 2)) + 0.4895 * T - 0.09623 * t(F(3, 2))
                   + 0.008471 * T ** 2 - 0.00028 * t(F(5, 2)))
    return R, pair(0.078, -0.078)


def slot13(t): return 66.2 * (1 + 18.9 * t.T), pair(0.3, -0.3)
def slot14(t): return 6.62 * (1 + 905.0 * t.T), pair(1.0, -0.5)
def slot15(t): return num(5100.0), pair(0.3, -0.3)


def slot16(t):
    if t.x < 2.5:
        R = series(t, S16_R, F(1, 2))
        sigma = sqrt(series(t, S16_V, F(1, 2)))
    else:
        R, sigma = num(481732000.0), num(224626.0)
    return R, absolute_quadrature(5.4, 0.00187, R, sigma)


def slot17(t):
    if t.x < 2.5:
        R = series(t, S17_S, F(1, 2)) - resonance(t, 22829440.0, 0.050351813)
        H = series(t, S17_H, F(1, 2)) - resonance(t, 22946239.0, 0.05042127)
        L = series(t, S17_L, F(1, 2)) + resonance(t, 60102571.0, 0.2761375)
    else:
        R, H, L = num(1280390000.0), num(1286520000.0), num(1274540000.0)
    return R, quadrature(1.2, 0.02082, R, H, L)


def slot18(t):
    te = t9_eff(t, 49.18)
    R = (168000000.0 * (1 - 0.261 * te ** F(3, 2) * t(F(-3, 2)))
         + resonance(t, 2540000000.0, 2.39))
    return R, pair(0.1, -0.1)


def slot19(t):
    T = t.T
    if t.x <= 10.0:
        R = exp(-17.8984 + 0.2711 / T - 23.8918 * t(F(-1, 3)) + 62.2135 * t(F(1, 3))
                - 5.2888 * T + 0.3869 * t(F(5, 3)) - 22.6197 * t.ln)
    else:
        R = num(0)
    hi = 0.0
    for bound, included, dev in S19_STEPS:
        if t.x < bound or (included and t.x == bound):
            hi = dev
            break
    return R, pair(hi, -hi)


def slot20(t):
    if t.x < 4.0:
        g = gamow(t, 1, 1.29042942)
        R = g * series(t, S20_S, F(1, 3))
        H = g * series(t, S20_H, F(1, 3))
        L = g * series(t, S20_L, F(1, 3))
        return R, ratio_form(R, H, L)
    return num(2113.16), pair(0.031000965378863876, -0.031000965378863765)


def slot21(t):
    return (gamow(t, 22000.0, 3.869) * poly_thirds(t, 0.108, 1.68, 1.26, 0.551, 1.06),
            pair(0.2, -0.2))


def slot22(t):
    T = t.T
    return (gamow(t, 1250000.0, 8.415) * (1 - 0.252 * T + 0.0519 * T ** 2 - 0.00292 * T ** 3),
            pair(0.21, -0.21))


def slot23(t):
    if t.x < 2.5:
        R = gamow(t, 1, 4.62619323) * series(t, S23_S, F(1, 3))
        H = gamow(t, 1, 2.47110932) * series(t, S23_H, F(1, 3))
        L = gamow(t, 1, 4.53459377) * series(t, S23_L, F(1, 3))
    else:
        R, H, L = num(30510200.0), num(30986300.0), num(30089500.0)
    return R, quadrature(1.2, 0.0931, R, H, L)


def slot24(t):
    if t.x < 2.5:
        def fit(B1, G, B2, P, Q):
            return (gamow(t, 1, B1) * exp(-(G * t.T ** 2)) * poly(t, P)
                    + gamow(t, 1, B2) * series(t, Q, F(1, 3)))
        R = fit(8.6256687, 1.137519, 7.73389632, S24_P, S24_Q)
        H = fit(5.5570697, 1.0418442, 6.34172901, S24_PH, S24_QH)
        L = fit(5.2092464, 1.0068557, 5.35732631, S24_PL, S24_QL)
    else:
        R, H, L = num(1618546.7), num(1656422.6), num(1579895.1)
    return R, quadrature(1, 0.08, R, H, L)


# ---- Slots 25-44 -----------------------------------------------------------

S26 = {  # (g, d, c0..c13)
    "R": (8.4e-07, 1.78616593,
          [0.094614248, -4.9273133, 99.358965, -989.81236, 4368.45, 931.93597, -391.07855,
           159.23101, -34.407594, 3.3919004, 0.017556217, -0.036253427, 0.0031118827,
           -8.714468e-05]),
    "H": (9.3e-07, 1.60170507,
          [0.083877015, -4.5408918, 96.316095, -1016.5548, 4809.4834, -168.10236, 208.81839,
           -64.618239, 10.478926, -0.41782376, -0.06453532, 0.004777625, 0.00020027244,
           -1.7864206e-05]),
    "L": (0.01111331, 1.63277688,
          [0.066096606, -3.5622862, 75.13824, -788.24146, 3705.8889, -106.98552, 139.5561,
           -7.8984539, -1.6035703, -0.17508886, 0.046425912, 0.0030233156, -0.00081682606,
           3.4545163e-05]),
}

S27 = {  # K, a1, a2, b1, b2
    "R": (15.609867, -0.020478, 0.211995, 0.255059, 0.338573),
    "H": (15.679639, 0.037757, 0.196645, 0.35305, 0.316019),
    "L": (15.531721, -0.100208, 0.235187, 0.114322, 0.373802),
}

S28 = [321296.9948970247, -12209299.424235549, 201831046.5362159, -1918021590.5621612,
       11672167355.300453, -48071403179.85709, 138810962575.95047, -289684597700.13477,
       449660559159.5117, -528964017165.3128, 476038747147.9396, -328119851538.73035,
       171965439000.0693, -67346929245.60129, 19089695890.090744, -3699206623.147024,
       438404998.1959462, -23964779.62456513]
S29 = [344771.39066679927, -13201397.617111376, 219929156.36979988, -2106882741.9353156,
       12930592352.633339, -53731389712.860016, 156562118289.9997, -329438482243.8947,
       514714289709.2518, -608501267277.6245, 549725933140.86273, -380076487562.48285,
       199701335066.39343, -78377781103.96318, 22258122388.142662, -4320369220.422077,
       512789624.80559975, -28069295.382999137]

S30_P = {  # a, b, D, E, q
    "R": (0.23309803, 1.342742, 622657330.0, 0.49711597, 0.56785403),
    "H": (0.23797125, 1.3784792, 620059400.0, 0.49495969, 0.56078105),
    "L": (0.33273637, 1.0508793, 637981860.0, 0.49598246, 0.58460934),
}
S30_C = {
    "R": [-81144927.0, 2231532400.0, -2943966900.0, 1876446200.0, -605116120.0, 95196576.0,
          -5290108.6],
    "H": [-87018245.0, 2411430100.0, -3222720600.0, 2077985200.0, -677395860.0, 107624390.0,
          -6034825.4],
    "L": [-40964097.0, 1064899000.0, -715272100.0, -141552170.0, 392762430.0, -158173750.0,
          21280340.0],
}
S31_P = {
    "R": (0.0062340825, 1.4540617, 310383850.0, 1.6190981, 0.12159455),
    "H": (0.011584496, 1.7647266, 275407670.0, 1.7895761, 0.42535964),
    "L": (0.0067819916, 2.0484693, 275527590.0, 1.5970464, 0.0070474065),
}
S31_C = {
    "R": [-31335916.0, 114185000.0, 175002040.0, -620510710.0, -1751336200.0, 5279224700.0,
          -1878224800.0, -3323820000.0, 2034628400.0, 656427730.0, -495421380.0, -177028500.0,
          153088700.0, -25165260.0],
    "H": [-40539244.0, 139902580.0, 241212250.0, -680687750.0, -2396006400.0, 5333129700.0,
          1675554200.0, -7799688300.0, 3348740900.0, 1332724100.0, -800724890.0, -323328010.0,
          252840740.0, -40197501.0],
    "L": [-4638964.6, -234671420.0, 1613803100.0, -3226408500.0, 5502345400.0, -29668793000.0,
          83768817000.0, -95677252000.0, 24498194000.0, 46593422000.0, -51730322000.0,
          23630624000.0, -5302740700.0, 480234030.0],
}


def slot25(t):
    T = t.T
    R = (gamow(t, 14.82, 7.435) * (1 + 6.572 * T + 0.076 * T ** 2 + 0.0248 * T ** 3)
         + resonance(t, 82.8, 7.904))
    hi = 0.289 + 0.773 * exp(-T) - 2.63 * exp(-(2 * T)) + 5.612 * exp(-(3 * T))
    lo = -0.9813 + 0.355 * t(F(1, 2)) - 0.0411 * T
    return R, (hi, lo)


def slot26(t):
    if t.x < 2.5:
        def fit(g, d, c):
            return (t(F(-1, 2)) * poly(t, c)) / (exp(g * t.T) * (1 + d * t.T) ** 3)
        R, H, L = (fit(*S26[k]) for k in "RHL")
    else:
        R, H, L = num(807.406), num(916.513), num(698.635)
    return R, quadrature(1, 0.0871, R, H, L)


def slot27(t):
    if t.x <= 100.0:
        def fit(K, a1, a2, b1, b2):
            return (exp(K - 12.82707707 * t(F(-1, 3)) - 0.6666667 * t.ln)
                    * (1 + a1 * t(F(2, 3)) + a2 * t(F(4, 3)))
                    / (1 + b1 * t(F(2, 3)) + b2 * t(F(4, 3))))
        R, H, L = (fit(*S27[k]) for k in "RHL")
        return R, ratio_form(R, H, L)
    return num(0), pair(0, 0)


def slots28_29(t, coeffs, constant, hi, lo):
    if t.x < 4.0:
        front = t(F(-2, 3)) * exp(-t(F(-1, 3)))
        R = front * series(t, coeffs, F(1, 3))
        H = front * series(t, [c * num(1.01) for c in coeffs], F(1, 3))
        L = front * series(t, [c * num(0.99) for c in coeffs], F(1, 3))
        return R, ratio_form(R, H, L)
    return num(constant), pair(hi, lo)


def slot28(t): return slots28_29(t, S28, 5.02027e7, 0.009999462180320995, -0.01000145410505815)
def slot29(t): return slots28_29(t, S29, 4.16618e7, 0.009999567949536603, -0.009999567949536492)


def damped_fit(t, params, coeffs, step):
    a, b, D, E, q = params
    return (t(F(-2, 3)) * exp(-(a * t.T ** 2) - b * t(F(-1, 3))) * series(t, coeffs, step)
            + D / (exp(E / t.T) * t(q)))


def slot30(t):
    if t.x < 2.5:
        R, H, L = (damped_fit(t, S30_P[k], S30_C[k], 1) for k in "RHL")
    else:
        R, H, L = num(3.40249e8), num(3.41798e8), num(3.38424e8)
    return R, quadrature(1.4, 0.0126, R, H, L)


def slot31(t):
    if t.x < 2.5:
        R, H, L = (damped_fit(t, S31_P[k], S31_C[k], F(1, 3)) for k in "RHL")
    else:
        R, H, L = num(1.55167e8), num(1.55567e8), num(1.54638e8)
    return R, quadrature(3.8, 0.00299, R, H, L)


def slot32(t):
    T = t.T
    R = (1 - 0.135 * T + 0.0254 * T ** 2 - 0.00129 * T ** 3) * gamow(t, 5.59e10, 12.277)
    return R, mirrored(-0.0834 - 0.102 * exp(-T) + 0.000323 * T)


def slot33(t):
    if t.x < 2.5:
        R = ((0.0257 / t.T + 2.6314 * t(F(-2, 3)) - 4.1929 * t(F(-1, 3)) - 2.1241
              + 4.1136 * t(F(1, 3))) * resonance(t, 1.49e10, 4.0894)
             + gamow(t, 1.66e11, 10.254) + resonance(t, 1.71e6, 3.246))
    else:
        R = num(1.37518e9)
    return R, pair(0.5, -0.5)


def slot34(t): return gamow(t, 1.07e12, 12.428), pair(0.9, -0.9)


def slot35(t):
    t13 = t(F(1, 3))
    P = (1 + 0.0538722 * t13 - 0.214 * (1 + 0.377 * t13) * t(F(2, 3))
         + 0.2733 * (1 + 0.959 * t13) * t(F(4, 3)) - 0.0153 * (1 + 0.959 * t13) * t.T ** 2)
    Q = 1 - 0.213646 * t(F(2, 3)) + 0.136643 * t(F(4, 3)) - 0.00765244 * t.T ** 2
    return gamow(t, 1220100, 7.73436) * P * Q, pair(4, -0.8)


def slot36(t): return gamow(t, 1.48e12, 10.135), pair(1, -0.5)
def slot37(t): return gamow(t, 1.48e12, 10.135), pair(1, -0.5)


def slots38_40(t, A, k):
    te = t9_eff(t, k)
    return A * t(F(-3, 2)) * te ** 0.8333333 * exp(-(7.733 * te ** -0.333333)), pair(1, -0.5)


def slot38(t): return slots38_40(t, 5.46e9, 0.128)


def slot39(t):
    return (poly_thirds(t, 0.086, -0.455, -0.272, 0.148, 0.225) * gamow(t, 1.67e9, 4.872),
            pair(1, -0.5))


def slot40(t): return slots38_40(t, 7.71e9, 0.115)


def bump_factor(t):
    return (1 - 0.122 * t(F(2, 3))
            + 1.32 / (t(F(4, 3)) - 0.127 * t(F(2, 3)) + 0.0742))


def slot41(t):
    R = bump_factor(t) * gamow(t, 2.98e10, 11.333) if t.x < 10.0 else num(1.656e7)
    return R, pair(0.21, -0.21)


def slot42(t):
    R = bump_factor(t) * gamow(t, 32780000000.000004, 13.7307) if t.x < 10.0 else num(5.98e6)
    return R, pair(1, -0.5)


def slot43(t):
    R = bump_factor(t) * gamow(t, 4.768e10, 17.992) if t.x < 10.0 else num(1201300)
    return R, pair(1, -0.5)


def slot44(t): return resonance(t, 4260, 2.576) + 3144, pair(0.3, -0.3)


# ---- Slots 45-100 ----------------------------------------------------------

def slot45(t): return num(66200), DEFAULT
def slot46(t): return resonance(t, 2400, 0.223) + 729, DEFAULT
def slot47(t): return 1.69e8 * (1 - 0.048 * t(F(1, 2)) + 0.01 * t.T), DEFAULT


def slot48(t):
    T = t.T
    return 2.2e7 * (1 + 1.064 * T), mirrored(0.022003 * T - 0.10794 - 0.00351236 * T ** 2)


def slot49(t):
    T = t.T
    R = ((1 - 0.0511 * T + 0.0468 * T ** 2 - 0.0066 * T ** 3 + 0.000312 * T ** 4)
         * gamow(t, 261000, 10.264) + resonance(t, 2050, 7.345))
    return R, pair(0.15, -0.15)


def slot50(t):
    R = (poly_thirds(t, 0.04, 1.52, 0.428, 2.15, 1.54) * gamow(t, 1.33e7, 10.359, 0.846)
         + resonance(t, 96400, 3.445) + resonance(t, 2.72e6, 10.62))
    return R, DEFAULT


def slot51(t):
    T = t.T
    d = t(F(2, 3)) - 0.0273
    R = ((1 + 0.977 * T + 1.87 * T ** 2 - 0.272 * T ** 3 + 0.013 * T ** 4)
         * gamow(t, 1.68e6, 12.064) / (d * d + 0.000469))
    return R, DEFAULT


def slot52(t):
    T = t.T
    R = ((1 + 0.353 * T - 0.842 * T ** 2) * gamow(t, 4.58e7, 12.097, 0.6)
         + resonance(t, 6820, 1.738) + power_exp(t, 28000, 0.104, 3.892))
    return R, DEFAULT


def slot53(t):
    R = (poly_thirds(t, 0.031, 3.11, 0.665, 4.61, 2.5) * gamow(t, 42400, 13.658, 1.627)
         + resonance(t, 8840, 7.021))
    return R, DEFAULT


def slot54(t): return gamow(t, 4.02e11, 12.12), pair(0.3, -0.3)


def slot55(t):
    T = t.T
    R = ((1 - 0.189 * T + 35.2 * T ** 2) * gamow(t, 2.11e11, 10.361, 0.4)
         + resonance(t, 5.24e8, 3.446) + power_exp(t, 4.65e8, -0.293, 4.396))
    hi = 0.09849 + 0.9084 * exp(-(20 * T)) + 0.0121 * T - 0.0005987 * T ** 2
    lo = -0.15236 - 0.676965 * exp(-(20 * T)) + 0.13113 * T * exp(-T)
    return R, (hi, lo)


def slot56(t):
    T = t.T
    if t.x <= 0.8:
        d = t(F(2, 3)) - 0.026
        R = ((1 + 5.95 * T + 29.2 * T ** 2 - 316 * T ** 3 + 914 * T ** 4 - 1085 * T ** 5
              + 465 * T ** 6) * gamow(t, 2.56e10, 12.064) / (d * d + 0.00047))
    else:
        R = (-1 + 15.8 * T - 2.6 * T ** 2 + 0.125 * T ** 3) * gamow(t, 1.01e10, 12.064)
    return R, mirrored(-0.101 - 0.1234 * T + 0.01418 * T ** 2 - 0.000579 * T ** 3)


def slot57(t): return gamow(t, 2.01e11, 12.12), pair(0.3, -0.3)


def slot58(t):
    R = (poly_thirds(t, 0.022, 1.54, 0.239, 2.2, 0.869) * gamow(t, 4.06e6, 18.79, 1.326)
         + resonance(t, 1910, 3.484) + (10100 / t.T) * exp(-(7.269 / t.T)))
    return R, pair(1, -0.5)


def slot59(t):
    T = t.T
    if t.x <= 1.21:
        R = ((1 + 2.84 * T - 7.89 * T ** 2) * gamow(t, 9.72e7, 19.163, 0.4)
             + resonance(t, 335, 2.959) + power_exp(t, 10400, -0.023, 4.922))
    else:
        R = (7945 * (1 + 0.1466 * T - 0.01273 * T ** 2) * t(-0.023) * exp(-(4.922 / T))
             + resonance(t, 1187, 2.959))
    g6 = exp(-(0.5 * (T - 6) ** 2))
    g02 = exp(-(5 * (T - 0.2) ** 2))
    e20 = exp(-(20 * T))
    hi = 0.248 + 0.096575 * g6 - 0.05796 * g02 + 0.7442 * e20
    lo = -0.2246 + 0.039114 * g6 + 0.0316 * g02 - 0.50145 * e20
    return R, (hi, lo)


def slot60(t):
    T = t.T
    if t.x <= 2.0:
        R = ((1 - 6.47 * T + 19.5 * T ** 2 - 19.3 * T ** 3) * gamow(t, 1.29e10, 23.214, 0.8)
             + resonance(t, 12500, 6.498) + resonance(t, 144000, 10.177)
             + power_exp(t, 16300, 0.178, 15.281))
    else:
        R = power_exp(t, 1410, 0.636, 3.015)
    hi = (0.3298 + 0.127 * T - 0.03611 * T ** 2 + 0.0053544 * T ** 3 - 0.00026134 * T ** 4)
    lo = (-0.35187 + 0.0531 * T - 0.04684 * T ** 2 + 0.006771 * T ** 3 - 0.0003021 * T ** 4)
    return R, (hi, lo)


def slot61(t): return gamow(t, 1.08e15, 27.36), DEFAULT
def slot62(t): return gamow_eff(t, 8.62e13, 19.461, t.T / (1 + t.T / 15.1)), DEFAULT


def slot63(t):
    R = (poly_thirds(t, 0.017, 8.57, 1.05, 74.51, 23.15) * gamow(t, 4.62e13, 23.87, 0.049)
         + resonance(t, 7.34e-5, 1.184) + resonance(t, 0.227, 1.834)
         + resonance(t, 126000, 4.179) + 2.4e8 * exp(-(12.732 / t.T)))
    return R, DEFAULT


def slot64(t): return exp(6.44) * gamow(t, 7.16e8, 12.6), DEFAULT
def slot65(t): return exp(7.3) * gamow(t, 9.53e8, 14.8), DEFAULT
def slot66(t): return exp(7.4) * gamow(t, 1.41e9, 14.8), DEFAULT


def slot67(t):
    T = t.T
    return 2.59e-6 * exp(-(1.062 / T)) / (T ** 2 * (1 + 0.344 * T)), DEFAULT


def slot68(t):
    return (2.79e-8 * t(-3) * exp(-(4.4027 / t.T)) + resonance(t, 1.35e-8, 24.811)), DEFAULT


def slot69(t): return gamow(t, 8.65e9, 8.52, 2.53) + resonance(t, 2.31e9, 4.64), DEFAULT
def slot70(t): return num(4.02e8), DEFAULT


def slot71(t):
    T = t.T
    R = (poly_thirds(t, 0.04, 1.09, 0.307, 3.21, 2.3) * gamow(t, 2.11e11, 10.359, 0.52)
         + (5.79e8 / T) * exp(-(3.046 / T)) + power_exp(t, 8.5e8, -0.75, 5.8))
    return R, DEFAULT


def slot72(t):
    T = t.T
    R = (poly_thirds(t, 0.034, 0.14, 0.034, 0.19, 0.116) * gamow(t, 2.2e12, 12.095, 1.644)
         + resonance(t, 4.03e6, 1.734) + resonance(t, 6.73e9, 6.262)
         + (3.88e9 / T) * exp(-(14.154 / T)))
    return R, DEFAULT


def slot73(t): return num(1.58e8), DEFAULT
def slot74(t): return num(450), DEFAULT
def slot75(t): return resonance(t, 238000, 1.67) + 119, DEFAULT
def slot76(t): return num(9940), DEFAULT


def slot77(t):
    T = t.T
    R = (1.178e8 * (1 + 0.336 * T - 0.03792 * T ** 2 + 0.00202 * T ** 3)
         * (1 + 1.131 * exp(-(12.892 / T) + 0.019 * T)))
    return R, pair(0.3, -0.3)


def slot78(t):
    T = t.T
    R = ((1.112e8 / t(F(1, 2))) * exp(-(4.983 / T))
         + 239000 * (1 + 0.361 * t(F(1, 2)) + 0.502 * T))
    return R, DEFAULT


def slot79(t):
    T = t.T
    R = (1.158e8 * (1 + 0.219 * T - 0.029 * T ** 2 + 0.00173 * T ** 3)
         * (1 + 0.387 * exp(-(26.171 / T) + 0.118 * T)))
    return R, DEFAULT


def slot80(t): return 3.5e7 * (1 + 0.188 * t(F(1, 2)) + 0.015 * t.T), DEFAULT


def slot81(t):
    T = t.T
    R = ((1 + 9.89 * T - 59.8 * T ** 2 + 266 * T ** 3) * gamow(t, 2e7, 13.692, 0.46)
         + resonance(t, 1e5, 4.913) + resonance(t, 424000, 21.62))
    return R, DEFAULT


def slot82(t):
    T = t.T
    R = ((gamow(t, 9.57e7, 13.72, 1) * (1 + 3.56 * T) + resonance(t, 1.5e6, 5.93)
          + power_exp(t, 683000, -0.864, 12.057)) * (1 - 2.07 * exp(-(37.938 / T))))
    return R, DEFAULT


def slot83(t):
    R = (poly_thirds(t, 0.03, 0.503, 0.107, 0.213, 0.115) * gamow(t, 6.8e6, 13.741, 5.721)
         + resonance(t, 5360, 3.811) + 98200 * t(F(-1, 3)) * exp(-(4.739 / t.T)))
    return R, DEFAULT


def slot84(t):
    R = (poly_thirds(t, 0.027, -0.803, -0.154, 5, 2.44) * gamow(t, 4.04e7, 15.202, 1.191)
         + resonance(t, 243000, 6.348))
    return R, DEFAULT


def slot85(t):
    R = (poly_thirds(t, 0.027, -0.778, -0.149, 0.261, 0.127) * gamow(t, 4.9e7, 15.228, 3.294)
         + resonance(t, 2370, 3.011) + 21900 * exp(-(12.53 / t.T)))
    return R, DEFAULT


def slot86(t):
    R = (poly_thirds(t, 0.027, 0.219, 0.042, 6.83, 3.32) * gamow(t, 9.78e8, 15.251, 0.45)
         + resonance(t, 11100, 3.328) + resonance(t, 14900, 4.665)
         + resonance(t, 3.8e6, 11.048))
    return R, DEFAULT


def slot87(t):
    T = t.T
    if t.x <= 2.5:
        R = ((1 + 4.95 * T + 143 * T ** 2) * gamow(t, 1.12e12, 15.253, 0.28)
             + resonance(t, 1.01e8, 3.643) + resonance(t, 1.19e9, 7.406))
    else:
        R = power_exp(t, 4.17e7, 0.917, 3.292)
    return R, DEFAULT


def slot88(t):
    T = t.T
    tm13, tm23 = t(F(-1, 3)), t(F(-2, 3))
    q = T / 3.496
    d1 = 1 + 0.0489 * tm23
    d2 = 1 + 0.2654 * tm23
    R = ((1.04e8 / T ** 2) * exp(-(32.12 * tm13) - q * q) / (d1 * d1)
         + (1.76e8 / T ** 2) * exp(-(32.12 * tm13)) / (d2 * d2)
         + resonance(t, 1250, 27.499) + 0.0143 * T ** 5 * exp(-(15.541 / T)))
    return R, DEFAULT


def slot89(t): return gamow(t, 9.6e14, 27.99), DEFAULT


def slot90(t):
    R = (poly_thirds(t, 0.015, 5.575, 0.576, 15.888, 4.174) * gamow(t, 5.37e11, 28.234, 0.347)
         + resonance(t, 0.00544, 2.827) + resonance(t, 336, 5.178)
         + power_exp(t, 5.32e6, -0.375, 11.617))
    return R, DEFAULT


def slot91(t):
    T = t.T
    R = (gamow_eff(t, 7.15e15, 31.883, t9_eff2(t, 0.0478, 0.00756))
         * (1 + 0.14 * exp(-(0.275 / T) - 0.21 * T)))
    return R, DEFAULT


def slot92(t): return gamow(t, 5.59e16, 35.6), DEFAULT
def slot93(t): return gamow_eff(t, 3.23e17, 35.829, t9_eff2(t, 0.0776, 0.0264)), DEFAULT
def slot94(t): return gamow(t, 1.2e13, 27.989, 9.589), DEFAULT


def slot95(t):
    R = (poly_thirds(t, 0.015, 8.115, 0.838, 39.804, 10.456) * gamow(t, 6.97e12, 28.234, 0.14)
         + resonance(t, 1.79, 2.827) + resonance(t, 1710, 5.178)
         + power_exp(t, 4.49e6, 0.6, 8.596))
    return R, DEFAULT


def slot96(t): return gamow(t, 3.04e15, 28.45), DEFAULT


def slot97(t):
    T = t.T
    w = 1 + 73.318 * exp(-(58.176 / T) - 0.198 * T)
    if t.x <= 4.0:
        q = T / 0.71
        R = w * ((1 + 46.8 * T - 292 * T ** 2 + 738 * T ** 3) * (3.78e14 / T ** 2)
                 * exp(-(32.333 * t(F(-1, 3))) - q * q) + power_exp(t, 2.3e7, 0.45, 13.03))
    else:
        R = w * power_exp(t, 7.59e6, 1.078, 12.056)
    return R, DEFAULT


def slot98(t):
    T = t.T
    u = 1 / T + 0.0215424
    R = 0.60221 * ((6.52581e9 + (1.56921e11 - 4.074e9 * t(F(1, 3)) + 1.28302e9 * T)
                    * t(F(-2, 3))) * exp(-(14.835 * t(F(-1, 3))))
                   + 4.97838e13 * u ** F(1, 6) * t(F(-1, 2)) * exp(-(14.8348 * u ** F(1, 3)))
                   / (46.42 + T))
    return R, DEFAULT


def slot99(t):
    return gamow_cutoff(t, 6.60999e12, 16.8242, 0.234041, 1.10272, 0.921391), DEFAULT


def slot100(t):
    return gamow_cutoff(t, 7.23773e12, 16.8869, 0.242434, 1.08715, 0.944456), DEFAULT


SLOTS = {s: globals()[f"slot{s}"] for s in range(12, 101)}

# Temperatures where a slot's central formula changes.
BRANCHES = {12: [1.5], 16: [2.5], 17: [2.5], 19: [10.0], 20: [4.0], 23: [2.5], 24: [2.5],
            26: [2.5], 27: [100.0], 28: [4.0], 29: [4.0], 30: [2.5], 31: [2.5], 33: [2.5],
            41: [10.0], 42: [10.0], 43: [10.0], 56: [0.8], 59: [1.21], 60: [2.0], 87: [2.5],
            97: [4.0]}
# ... and where a formula or a deviation changes (slot 19's step table).
THRESHOLDS = dict(BRANCHES)
THRESHOLDS[19] = [b for b, _, _ in S19_STEPS] + BRANCHES[19]

# A log grid over the fits' range, six points a decade, and a few more
# points where the deviation formulas have their structure.
GRID = [10.0 ** (k / 6) for k in range(-18, 19)]
EXTRA = [0.0554, 0.15, 0.2, 0.35, 0.6, 1.0, 1.25, 2.2, 3.0, 6.0, 7.5, 12.0, 16.0, 20.0, 26.0,
         40.0, 52.0, 60.0, 70.0, 250.0]


def crossing(s, side, target, lo, hi):
    """The double T9 in (lo, hi) nearest to where slot s's hi_dev (side 0)
    or lo_dev (side 1) equals target, by bisection."""
    below = SLOTS[s](Temp(lo))[1][side].v < target
    for _ in range(60):
        mid = (lo + hi) / 2
        if (SLOTS[s](Temp(mid))[1][side].v < target) == below:
            lo = mid
        else:
            hi = mid
    return lo


# Where a deviation formula grows past the accepted range, a point just
# inside the replacement's reach: hi_dev = 9.05 is replaced by 9, not used.
PAST_RANGE = {48: [crossing(48, 0, 9.05, 53.0, 60.0)], 56: [crossing(56, 0, 9.05, 32.0, 40.0)]}


def down(x): return math.nextafter(x, 0.0)
def up(x): return math.nextafter(x, INF)


def slot_points(s):
    pts = set(GRID) | set(EXTRA) | set(PAST_RANGE.get(s, []))
    for b in THRESHOLDS.get(s, []):
        pts |= {down(b), b, up(b), down(down(b)), up(up(b))}
    if s == 19:
        bounds = [b for b, _, _ in S19_STEPS]
        pts |= {(a + b) / 2 for a, b in zip(bounds, bounds[1:])}
    return sorted(pts)


def figure(n):
    """The rounding figure: the error bound in units of 2^-53, at least 1."""
    return max(1.0, n.r / U)


def usable(n):
    return 1e-290 < abs(n.v) < 1e290 and n.r < 1e-6


def variant_factor(dev, high):
    """|1 + u| with u replaced by the extreme when out of range; None where
    the rounding of u could decide the replacement."""
    if dev is None:
        u = num(9.0) if high else num(-0.9)
    else:
        u = dev[0] if high else dev[1]
        lo_end, hi_end = (0.0, 9.0) if high else (-0.9, 0.0)
        err = abs(u.v) * u.r
        if u.r > 0 and any(abs(u.v - mpf(e)) <= 4 * err for e in (lo_end, hi_end)):
            return None
        if u.v < lo_end or u.v > hi_end:
            u = num(9.0) if high else num(-0.9)
    f = 1 + u
    return N(abs(f.v), f.r)


def slot_row(s, x):
    """Slot s at T9 = x in the three variants with their figures, or None
    where a double evaluation could go either way (the sign of a cancelling
    fit, the replacement of a deviation at the end of its range) or leaves
    the range of doubles."""
    R, dev = SLOTS[s](Temp(x))
    if R.v <= 0:
        # clamped to +0 in every variant, where the sign is certain
        return (s, x, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) if R.r < 0.5 else None
    if not usable(R):
        return None
    hf, lf = variant_factor(dev, True), variant_factor(dev, False)
    if hf is None or lf is None:
        return None
    H, L = R * hf, R * lf
    return (s, x, float(R.v), figure(R), float(H.v), figure(H), float(L.v), figure(L))


def slot_rows(first, last):
    rows = []
    for s in range(first, last + 1):
        for x in slot_points(s):
            row = slot_row(s, x)
            if row is not None:
                rows.append(row)
    return rows


# ---- Neutron-proton fit and decay table ------------------------------------

PN_A = [0.15735, 4.6172, -40.52, 138.75, -59.898, 66.752, -16.705, 3.8071, -0.3914, 0.02359,
        -8.3696e-05, -4.2095e-05, 1.7675e-06]
PN_B = [22.211, -72.798, 115.71, -11.763, 45.521, -3.7973, 0.41266, -0.02621, 0.00087934,
        -1.2016e-05]
PN_VARIANT = {0: None, 1: 1.0006, 2: 0.9994}


def rate_pn(T9, tau_n):
    z = num(5.929862032115561) / N(mpf(T9))
    fwd = exp(num(-0.33979) / z) / tau_n * (
        1 + total([a / z ** (k + 1) for k, a in enumerate(PN_A)]))
    zd = 5.929862032115561 / T9   # the branch is taken on the double z
    if zd < 5.10998997931:
        rev = exp(-2.8602 * z) / tau_n * (
            -0.62173 + total([b / z ** (k + 1) for k, b in enumerate(PN_B)]))
    else:
        rev = num(0)
    return fwd, rev


def pn_rows():
    rows = []
    temps = [0.01, 0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 1.1604, 1.17, 1.25, 1.4, 1.7, 2.0,
             2.5, 3.0, 4.0, 5.0, 7.0, 10.0, 14.0, 20.0, 30.0, 50.0, 100.0]
    for T9 in temps:
        for tau_n, Tnu9 in ((880.2, 0.9 * T9), (879.4, T9)):
            fwd, rev = rate_pn(T9, tau_n)
            for variant, factor in PN_VARIANT.items():
                f, r = (fwd, rev) if factor is None else (fwd * factor, rev * factor)
                rows.append((variant, T9, Tnu9, tau_n, float(f.v), figure(f), float(r.v),
                             figure(r) if r.v != 0 else 0.0))
    return rows


DECAYS = [1.78141141239e-09, 0.827, 34.3, 3.834e-12, 0.9, 0.0005668, 63.01, 0.001159,
          0.0098171, 0.0056704]


def decay_rows():
    rows = []
    for k, central in enumerate(DECAYS):
        slot = k + 2
        high = 1.005 if slot == 2 else 10.0
        low = 0.995 if slot == 2 else 0.09999999999999998
        for variant, factor in ((0, None), (1, high), (2, low)):
            value = mpf(central) if factor is None else mpf(central) * mpf(factor)
            rows.append((variant, slot, float(value)))  # one rounding of the product
    return rows


# ---- Neutron-proton rates by the trapezoidal rule --------------------------

K_BOLTZMANN = 8.61733e-05
M_ELECTRON = 0.0005109989461
Q_NP = 2.5309879401334445
Q_LIMIT = 2.5309854091455044
COULOMB = 0.045850621150902875


def pn_enu(ptype, n, T9, Tnu9, c):
    theta = num(T9) * K_BOLTZMANN / M_ELECTRON
    theta_nu = num(Tnu9) * K_BOLTZMANN / M_ELECTRON
    a = n * theta
    other = n * theta_nu + Q_LIMIT if ptype in (1, 4) else n * theta_nu - Q_LIMIT
    other = N(abs(other.v), other.r)
    M = other if other.v > a.v else a
    h = (M - 1) / n
    Q = num(Q_NP)
    S = num(0)
    for i in range(1, n + 1):
        E = 1 + i * h
        p = sqrt(E * E - 1)
        eta = COULOMB / (p / E)
        if ptype == 1:
            v = (eta * p * (E + c) * (Q - E) ** 2
                 / ((1 - exp(-eta)) * (1 + exp(-(E / theta))) * (1 + exp(-((Q - E) / theta_nu)))))
        elif ptype == 2:
            v = (p * (E - c) * (Q + E) ** 2
                 / ((1 + exp(E / theta)) * (1 + exp(-((Q + E) / theta_nu)))))
        elif ptype == 3:
            v = (eta * p * (E - c) * (Q + E) ** 2
                 / ((1 - exp(-eta)) * (1 + exp(-(E / theta))) * (1 + exp((Q + E) / theta_nu))))
        else:
            v = (eta * p * (E + c) * (Q - E) ** 2
                 / ((exp(eta) - 1) * (1 + exp(E / theta)) * (1 + exp((Q - E) / theta_nu))))
        if i == n:
            v = v * 0.5
        S = S + v
    return S * h


PN_ENU_CASES = [  # n_points, T9, Tnu9, energy_offset
    (100, 1.0, 1.0, 0.0), (100, 10.0, 9.0, 0.0), (1, 2.0, 3.0, 0.0), (7, 0.5, 3.0, 0.1),
    (40, 5.0, 0.5, -0.2), (250, 3.0, 2.7, 0.05), (12, 0.8, 0.8, 0.0), (60, 30.0, 28.0, 0.3)]


def pn_enu_rows():
    rows = []
    for n, T9, Tnu9, c in PN_ENU_CASES:
        for ptype in (1, 2, 3, 4):
            v = pn_enu(ptype, n, T9, Tnu9, c)
            rows.append((ptype, n, T9, Tnu9, c, float(v.v), figure(v)))
    return rows


# ---- Background table: the loader's factors and the power law --------------

# A small table with unround numbers: time ascending, the temperatures
# descending, dT/dt negative, the baryon column ascending.
COSMO_TABLE = [
    ("1.375", "8123.5", "-7.25e-13", "8123.5", "0.0125", "2.4375"),
    ("3.0625", "5401.75", "-1.875e-13", "5433.125", "0.05625", "2.5625"),
    ("7.5", "3390.125", "-4.0625e-14", "3475.25", "0.2375", "2.78125"),
    ("16.25", "2250.0625", "-1.1e-14", "2380.5", "0.9", "3.03125"),
    ("41.0", "1337.3", "-2.3e-15", "1507.75", "4.125", "3.40625"),
    ("120.5", "701.9", "-3.6e-16", "866.0", "20.5", "3.7"),
]
COSMO_FACTORS = [None, 0.001, 1.5192674479961275e18, 0.001, 1.5192674479961276e21, 1e-9]
ACCESSORS = {"time": (1, 0), "temperature": (0, 1), "neutrino_temperature": (0, 3),
             "dTdt": (0, 2), "nb_eta": (0, 5)}


def cosmo_columns():
    """The table as loaded: each number read to its double, then multiplied
    by its column's factor in one double-precision product."""
    cols = [[] for _ in range(6)]
    for row in COSMO_TABLE:
        for c, text in enumerate(row):
            v = mpf(float(text))
            if COSMO_FACTORS[c] is not None:
                v = mpf(float(v * mpf(COSMO_FACTORS[c])))
            cols[c].append(v)
    return cols


def cosmo_interp(X, Y, x):
    """The power law through the bracketing rows, anchored at the upper one."""
    desc = X[1] < X[0]
    for i in range(len(X) - 1):
        a, b = X[i], X[i + 1]
        if (a <= x < b) if not desc else (a >= x > b):
            break
    else:
        raise ValueError(x)
    y0, y1 = Y[i], Y[i + 1]
    sign = 1
    if y0 < 0 and y1 < 0:
        y0, y1, sign = -y0, -y1, -1
    p = log(N(y1) / N(y0)) / log(N(b) / N(a))
    q = N(mpf(x)) / N(b)
    # (x/b)^p as exp(p ln(x/b)): its error grows with |p ln(x/b)|
    lnq = mpmath.log(q.v)
    power = N(q.v ** p.v, float(abs(p.v * lnq)) * (p.r + U) + abs(float(p.v)) * q.r + 3 * U)
    return sign * (N(y1) * power)


def cosmo_rows():
    cols = cosmo_columns()
    loaded = [(c, i, float(cols[c][i])) for c in range(6) for i in range(len(COSMO_TABLE))]
    interp = []
    for name, (xc, yc) in ACCESSORS.items():
        X = cols[xc]
        for i in range(len(X) - 1):
            a, b = float(X[i]), float(X[i + 1])
            for w in (0.0, 0.125, 0.5, 0.8125):
                x = a + w * (b - a)
                v = cosmo_interp(X, cols[yc], mpf(x))
                interp.append((name, x, float(v.v), figure(v)))
    return loaded, interp


def cosmo_table_text():
    lines = [" ".join(row) for row in COSMO_TABLE]
    return "\n".join(lines) + "\n"


# ---- Output ----------------------------------------------------------------

def fmt(x):
    if isinstance(x, (str, int)):
        return str(x)
    return repr(float(x))


def fig(x):
    return "%.3g" % x


def table(title, columns, rows, figures=()):
    out = [f"# {title}", f"# Generated by {SCRIPT}; do not edit.", "# " + " ".join(columns)]
    for r in rows:
        out.append(" ".join(fig(v) if k in figures else fmt(v) for k, v in enumerate(r)))
    return "\n".join(out) + "\n"


def generate():
    files = {}
    slot_cols = ["slot", "T9", "central", "c_central", "high", "c_high", "low", "c_low"]
    for a, b in ((12, 24), (25, 44), (45, 100)):
        files[f"slots_{a}_{b}.txt"] = table(
            f"rate_all, slots {a}-{b}: the three variants and their rounding figures "
            "(0 0 0: clamped)", slot_cols, slot_rows(a, b), figures=(3, 5, 7))
    files["neutron_proton.txt"] = table(
        "rate_pn: slot 1 of f and r", ["variant", "T9", "Tnu9", "tau_n", "forward", "c_forward",
                                       "reverse", "c_reverse"], pn_rows(), figures=(5, 7))
    files["decays.txt"] = table("rate_weak: slots 2-11, one product each",
                                ["variant", "slot", "value"], decay_rows())
    files["pn_enu.txt"] = table(
        "rate_pn_enu", ["ptype", "n_points", "T9", "Tnu9", "energy_offset", "value", "c_value"],
        pn_enu_rows(), figures=(6,))
    loaded, interp = cosmo_rows()
    files["cosmo_table.dat"] = cosmo_table_text()
    files["cosmo_columns.txt"] = table(
        "the table of cosmo_table.dat as loaded", ["column", "row", "value"], loaded)
    files["cosmo_interp.txt"] = table(
        "interpolation in cosmo_table.dat", ["accessor", "x", "value", "c_value"], interp,
        figures=(3,))
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true",
                    help="compare with the committed tables instead of writing them")
    args = ap.parse_args()
    files = generate()
    if args.check:
        stale = [name for name, text in files.items()
                 if not (OUT / name).exists() or (OUT / name).read_text() != text]
        for name in stale:
            print(f"tests/data/reference/{name} differs from what {SCRIPT} produces")
        if stale:
            print(f"run {SCRIPT} and commit the tables")
            return 1
        print(f"{len(files)} reference tables up to date")
        return 0
    OUT.mkdir(parents=True, exist_ok=True)
    for name, text in files.items():
        (OUT / name).write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
