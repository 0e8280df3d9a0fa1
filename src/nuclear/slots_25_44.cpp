// SPDX-License-Identifier: BSD-3-Clause
// Nuclear rate slots 25-44: long series fits in T9 and T9^(1/3) with their
// own high and low fits (slots 26-31), and closed Gamow-type forms with
// constant deviations (slots 32-44).
#include <array>
#include <cmath>

#include "nuclear/passes.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

namespace {

// ---- Shared fit terms --------------------------------------------------

// x³
template <class V>
inline V cube(V x) {
    return x * x * x;
}

// 1 - 0.122·T9^(2/3) + 1.32/(T9^(4/3) - 0.127·T9^(2/3) + 0.0742); the
// denominator, a quadratic in T9^(2/3), has no real zero.
constexpr std::array<double, 3> bump_denominator = {0.0742, -0.127, 1.0};

template <class V>
inline V bump_factor(const PowersOf<V> &p) {
    return 1.0 - 0.122 * p.t23 + 1.32 / series(p.t23, bump_denominator);
}

// A·T9^(-3/2)·Te^0.8333333·exp(-B·Te^(-0.333333)), Te = t9_eff(k).  The
// powers of Te are not 5/6 and -1/3: both are exp(a·ln Te), and the first is
// folded into the Gamow exponential, the second stands inside its argument.
template <class V>
inline V gamow_at_t9_eff(const PowersOf<V> &p, double A, double k, double B) {
    const V ln_te = log_of(p, t9_eff(p, k));
    return A * p.tm32 * late_exp(p, 0.8333333 * ln_te - B * exp(p, -0.333333 * ln_te));
}

// exp(-T9)
template <class V>
inline V exp_minus_t9(const PowersOf<V> &p) {
    return exp(p, -p.t9);
}

}  // namespace

// ---- Slot 25 -----------------------------------------------------------

constexpr std::array<double, 4> slot25_cubic = {1.0, 6.572, 0.076, 0.0248};
// hi = 0.289 + 0.773·exp(-T9) - 2.63·exp(-2·T9) + 5.612·exp(-3·T9), a cubic in exp(-T9)
constexpr std::array<double, 4> slot25_high = {0.289, 0.773, -2.63, 5.612};
// lo = -0.9813 + 0.355·T9^(1/2) - 0.0411·T9
constexpr std::array<double, 3> slot25_low = {-0.9813, 0.355, -0.0411};

// Slot 25: gamow(14.82, 7.435)·(1 + 6.572·T9 + 0.076·T9² + 0.0248·T9³)
// + resonance(82.8, 7.904); hi and lo formulas.
template <>
struct Slot<25> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 14.82, 7.435) * series(p.t9, slot25_cubic) + resonance(p, 82.8, 7.904);
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        return high ? series(exp_minus_t9(p), slot25_high) : series(p.t12, slot25_low);
    }
};

// ---- Slot 26 -----------------------------------------------------------

namespace {

// X = T9^(-1/2)·Σ c_k·T9^k / (exp(g·T9)·(1 + d·T9)³), k = 0..13
struct Slot26Fit {
    double g;
    double d;
    std::array<double, 14> c;
};

// clang-format off
constexpr Slot26Fit slot26_central = {8.4e-07, 1.78616593, {
    0.094614248, -4.9273133, 99.358965, -989.81236,       // T9^0..3
    4368.45, 931.93597, -391.07855, 159.23101,            // T9^4..7
    -34.407594, 3.3919004, 0.017556217, -0.036253427,     // T9^8..11
    0.0031118827, -8.714468e-05,                          // T9^12..13
}};
constexpr Slot26Fit slot26_high = {9.3e-07, 1.60170507, {
    0.083877015, -4.5408918, 96.316095, -1016.5548,       // T9^0..3
    4809.4834, -168.10236, 208.81839, -64.618239,         // T9^4..7
    10.478926, -0.41782376, -0.06453532, 0.004777625,     // T9^8..11
    0.00020027244, -1.7864206e-05,                        // T9^12..13
}};
constexpr Slot26Fit slot26_low = {0.01111331, 1.63277688, {
    0.066096606, -3.5622862, 75.13824, -788.24146,        // T9^0..3
    3705.8889, -106.98552, 139.5561, -7.8984539,          // T9^4..7
    -1.6035703, -0.17508886, 0.046425912, 0.0030233156,   // T9^8..11
    -0.00081682606, 3.4545163e-05,                        // T9^12..13
}};
// clang-format on

constexpr Quadrature slot26_quadrature = {1.0, 0.0871};

template <class V>
BBN_INLINE V slot26_fit(const PowersOf<V> &p, const Slot26Fit &fit) {
    return p.tm12 * series(p.t9, fit.c) / (exp(p, fit.g * p.t9) * cube(1.0 + fit.d * p.t9));
}

}  // namespace

// Slot 26: T9 < 2.5: T9^(-1/2)·poly13(T9)/(exp(g·T9)·(1 + d·T9)³), else 807.406;
// quadrature (1, 0.0871) of its high and low fits.
template <>
struct Slot<26> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return slot26_fit(p, slot26_central); },
            [] { return 807.406; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold)
            return quadrature<high>(slot26_quadrature, R,
                                    slot26_fit(p, high ? slot26_high : slot26_low));
        return quadrature<high>(slot26_quadrature, 807.406, high ? 916.513 : 698.635);
    }
};

// ---- Slot 27 -----------------------------------------------------------

namespace {

// X = exp(K - 12.82707707·T9^(-1/3) - 0.6666667·ln T9)
//     ·(1 + a1·T9^(2/3) + a2·T9^(4/3)) / (1 + b1·T9^(2/3) + b2·T9^(4/3));
// numerator and denominator are polynomials in T9^(2/3).
struct Slot27Fit {
    double K;
    std::array<double, 3> numerator;    // 1, a1, a2
    std::array<double, 3> denominator;  // 1, b1, b2
};

// clang-format off
//                                      K     1     a1         a2           1     b1        b2
// {K, {1, a1, a2}, {1, b1, b2}}
constexpr Slot27Fit slot27_central = {15.609867, {1.0, -0.020478, 0.211995},
                                      {1.0, 0.255059, 0.338573}};
constexpr Slot27Fit slot27_high = {15.679639, {1.0, 0.037757, 0.196645},
                                   {1.0, 0.35305, 0.316019}};
constexpr Slot27Fit slot27_low = {15.531721, {1.0, -0.100208, 0.235187},
                                  {1.0, 0.114322, 0.373802}};
// clang-format on

// The factor of ln T9 is 0.6666667 as fitted, not 2/3.
template <class V>
BBN_INLINE V slot27_fit(const PowersOf<V> &p, const Slot27Fit &fit) {
    return exp(p, fit.K - 12.82707707 * p.tm13 - 0.6666667 * p.ln) * series(p.t23, fit.numerator) /
           series(p.t23, fit.denominator);
}

}  // namespace

// Slot 27: T9 <= 100: exp(K - 12.82707707·T9^(-1/3) - 0.6666667·ln T9)
// ·rational(T9^(2/3)), else 0; ratio form of its high and low fits, 0 and 0 above 100.
template <>
struct Slot<27> {
    static constexpr double threshold = 100.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 <= threshold, [&] { return slot27_fit(p, slot27_central); }, [] { return 0.0; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 <= threshold) return ratio_form(R, slot27_fit(p, high ? slot27_high : slot27_low));
        return 0.0;
    }
};

// ---- Slots 28 and 29 ---------------------------------------------------

namespace {

// X = T9^(-2/3)·exp(-T9^(-1/3))·Σ c_k·T9^(k/3), k = 0..17.  The terms cancel
// by up to a factor 10^6 below T9 = 4.
template <class V>
inline V slot28_29_fit(const PowersOf<V> &p, const std::array<double, 18> &c) {
    return p.tm23 * exp(p, -p.tm13) * series(p.t13, c);
}

// The high and low fits are the same series with every coefficient times
// 1.01 and 0.99.  The whole sum is scaled here instead, so the high and low
// rates are 1.01 and 0.99 times the central one up to a rounding, without a
// second cancelling sum.
template <bool high, class V>
inline V slot28_29_deviation(V R) {
    return ratio_form(R, (high ? 1.01 : 0.99) * R);
}

}  // namespace

// clang-format off
constexpr std::array<double, 18> slot28_series = {
    321296.9948970247, -12209299.424235549, 201831046.5362159,        // T9^(0/3..2/3)
    -1918021590.5621612, 11672167355.300453, -48071403179.85709,      // T9^(3/3..5/3)
    138810962575.95047, -289684597700.13477, 449660559159.5117,       // T9^(6/3..8/3)
    -528964017165.3128, 476038747147.9396, -328119851538.73035,       // T9^(9/3..11/3)
    171965439000.0693, -67346929245.60129, 19089695890.090744,        // T9^(12/3..14/3)
    -3699206623.147024, 438404998.1959462, -23964779.62456513,        // T9^(15/3..17/3)
};
// clang-format on

// clang-format off
constexpr std::array<double, 18> slot29_series = {
    344771.39066679927, -13201397.617111376, 219929156.36979988,      // T9^(0/3..2/3)
    -2106882741.9353156, 12930592352.633339, -53731389712.860016,     // T9^(3/3..5/3)
    156562118289.9997, -329438482243.8947, 514714289709.2518,         // T9^(6/3..8/3)
    -608501267277.6245, 549725933140.86273, -380076487562.48285,      // T9^(9/3..11/3)
    199701335066.39343, -78377781103.96318, 22258122388.142662,       // T9^(12/3..14/3)
    -4320369220.422077, 512789624.80559975, -28069295.382999137,      // T9^(15/3..17/3)
};
// clang-format on

// Slot 28: T9 < 4: T9^(-2/3)·exp(-T9^(-1/3))·series18(T9^(1/3)), else 5.02027e7;
// ratio form of the series times 1.01 and 0.99, constants above 4.
template <>
struct Slot<28> {
    static constexpr double threshold = 4.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return slot28_29_fit(p, slot28_series); },
            [] { return 5.02027e7; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold) return slot28_29_deviation<high>(R);
        return high ? 0.009999462180320995 : -0.01000145410505815;
    }
};

// Slot 29: T9 < 4: T9^(-2/3)·exp(-T9^(-1/3))·series18(T9^(1/3)), else 4.16618e7;
// ratio form of the series times 1.01 and 0.99, constants above 4.
template <>
struct Slot<29> {
    static constexpr double threshold = 4.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return slot28_29_fit(p, slot29_series); },
            [] { return 4.16618e7; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold) return slot28_29_deviation<high>(R);
        return high ? 0.009999567949536603 : -0.009999567949536492;
    }
};

// ---- Slots 30 and 31 ---------------------------------------------------

namespace {

// X = T9^(-2/3)·exp(-a·T9² - b·T9^(-1/3))·Σ c_k·x^k + D/(exp(E/T9)·T9^q),
// with x = T9 (slot 30) or T9^(1/3) (slot 31); the last term is
// D·T9^(-q)·exp(-E/T9).
template <std::size_t N>
struct DampedSeriesFit {
    double a;
    double b;
    double D;
    double E;
    double q;
    std::array<double, N> c;
};

template <class V, std::size_t N>
BBN_INLINE V damped_series(const PowersOf<V> &p, V x, const DampedSeriesFit<N> &fit) {
    return p.tm23 * exp(p, -fit.a * p.t2 - fit.b * p.tm13) * series(x, fit.c) +
           power_exp(p, fit.D, -fit.q, fit.E);
}

}  // namespace

// clang-format off
// {a, b, D, E, q, {c0 .. c6}}
constexpr DampedSeriesFit<7> slot30_central = {
    0.23309803, 1.342742, 622657330.0, 0.49711597, 0.56785403, {
    -81144927.0, 2231532400.0, -2943966900.0, 1876446200.0,   // T9^0..3
    -605116120.0, 95196576.0, -5290108.6,                      // T9^4..6
}};
constexpr DampedSeriesFit<7> slot30_high = {
    0.23797125, 1.3784792, 620059400.0, 0.49495969, 0.56078105, {
    -87018245.0, 2411430100.0, -3222720600.0, 2077985200.0,   // T9^0..3
    -677395860.0, 107624390.0, -6034825.4,                     // T9^4..6
}};
constexpr DampedSeriesFit<7> slot30_low = {
    0.33273637, 1.0508793, 637981860.0, 0.49598246, 0.58460934, {
    -40964097.0, 1064899000.0, -715272100.0, -141552170.0,    // T9^0..3
    392762430.0, -158173750.0, 21280340.0,                     // T9^4..6
}};
// clang-format on

constexpr Quadrature slot30_quadrature = {1.4, 0.0126};

// Slot 30: T9 < 2.5: damped sextic in T9 plus D·T9^(-q)·exp(-E/T9), else 3.40249e8;
// quadrature (1.4, 0.0126) of its high and low fits.
template <>
struct Slot<30> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return damped_series(p, p.t9, slot30_central); },
            [] { return 3.40249e8; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold)
            return quadrature<high>(slot30_quadrature, R,
                                    damped_series(p, p.t9, high ? slot30_high : slot30_low));
        return quadrature<high>(slot30_quadrature, 3.40249e8, high ? 3.41798e8 : 3.38424e8);
    }
};

// clang-format off
// {a, b, D, E, q, {c0 .. c13}}
constexpr DampedSeriesFit<14> slot31_central = {
    0.0062340825, 1.4540617, 310383850.0, 1.6190981, 0.12159455, {
    -31335916.0, 114185000.0, 175002040.0, -620510710.0,       // T9^(0/3..3/3)
    -1751336200.0, 5279224700.0, -1878224800.0, -3323820000.0, // T9^(4/3..7/3)
    2034628400.0, 656427730.0, -495421380.0, -177028500.0,     // T9^(8/3..11/3)
    153088700.0, -25165260.0,                                  // T9^(12/3..13/3)
}};
constexpr DampedSeriesFit<14> slot31_high = {
    0.011584496, 1.7647266, 275407670.0, 1.7895761, 0.42535964, {
    -40539244.0, 139902580.0, 241212250.0, -680687750.0,       // T9^(0/3..3/3)
    -2396006400.0, 5333129700.0, 1675554200.0, -7799688300.0,  // T9^(4/3..7/3)
    3348740900.0, 1332724100.0, -800724890.0, -323328010.0,    // T9^(8/3..11/3)
    252840740.0, -40197501.0,                                  // T9^(12/3..13/3)
}};
constexpr DampedSeriesFit<14> slot31_low = {
    0.0067819916, 2.0484693, 275527590.0, 1.5970464, 0.0070474065, {
    -4638964.6, -234671420.0, 1613803100.0, -3226408500.0,         // T9^(0/3..3/3)
    5502345400.0, -29668793000.0, 83768817000.0, -95677252000.0,   // T9^(4/3..7/3)
    24498194000.0, 46593422000.0, -51730322000.0, 23630624000.0,   // T9^(8/3..11/3)
    -5302740700.0, 480234030.0,                                    // T9^(12/3..13/3)
}};
// clang-format on

constexpr Quadrature slot31_quadrature = {3.8, 0.00299};

// Slot 31: T9 < 2.5: damped series in T9^(1/3) to T9^(13/3) plus D·T9^(-q)·exp(-E/T9),
// else 1.55167e8; quadrature (3.8, 0.00299) of its high and low fits.
template <>
struct Slot<31> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return damped_series(p, p.t13, slot31_central); },
            [] { return 1.55167e8; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold)
            return quadrature<high>(slot31_quadrature, R,
                                    damped_series(p, p.t13, high ? slot31_high : slot31_low));
        return quadrature<high>(slot31_quadrature, 1.55167e8, high ? 1.55567e8 : 1.54638e8);
    }
};

// ---- Slots 32 to 44 ----------------------------------------------------

constexpr std::array<double, 4> slot32_cubic = {1.0, -0.135, 0.0254, -0.00129};

// Slot 32: (1 - 0.135·T9 + 0.0254·T9² - 0.00129·T9³)·gamow(5.59e10, 12.277);
// mirrored d = -0.0834 - 0.102·exp(-T9) + 0.000323·T9.
template <>
struct Slot<32> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return series(p.t9, slot32_cubic) * gamow(p, 5.59e10, 12.277);
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        return mirrored<high>(-0.0834 - 0.102 * exp_minus_t9(p) + 0.000323 * p.t9);
    }
};

// (0.0257·T9^(-1) + 2.6314·T9^(-2/3) - 4.1929·T9^(-1/3) - 2.1241 + 4.1136·T9^(1/3))
// = T9^(-1)·Σ c_k·T9^(k/3)
constexpr std::array<double, 5> slot33_thirds = {0.0257, 2.6314, -4.1929, -2.1241, 4.1136};

// Slot 33: T9 < 2.5: T9^(-1)·series(T9^(1/3))·resonance(1.49e10, 4.0894)
// + gamow(1.66e11, 10.254) + resonance(1.71e6, 3.246), else 1.37518e9; ±0.5.
template <>
struct Slot<33> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold,
            [&] {
                return p.inv * series(p.t13, slot33_thirds) * resonance(p, 1.49e10, 4.0894) +
                       gamow(p, 1.66e11, 10.254) + resonance(p, 1.71e6, 3.246);
            },
            [] { return 1.37518e9; });
    }
    static constexpr Deviation deviation{0.5, -0.5};
};

template <>
struct Slot<34> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 1.07e12, 12.428);
    }
    static constexpr Deviation deviation{0.9, -0.9};
};

// Q = 1 - 0.213646·T9^(2/3) + 0.136643·T9^(4/3) - 0.00765244·T9², a cubic in T9^(2/3)
constexpr std::array<double, 4> slot35_q = {1.0, -0.213646, 0.136643, -0.00765244};

namespace {

// P = 1 + 0.0538722·T9^(1/3) - 0.214·(1 + 0.377·T9^(1/3))·T9^(2/3)
//     + 0.2733·(1 + 0.959·T9^(1/3))·T9^(4/3) - 0.0153·(1 + 0.959·T9^(1/3))·T9²
template <class V>
inline V slot35_p(const PowersOf<V> &p) {
    return 1.0 + 0.0538722 * p.t13 - 0.214 * (1.0 + 0.377 * p.t13) * p.t23 +
           0.2733 * (1.0 + 0.959 * p.t13) * p.t43 - 0.0153 * (1.0 + 0.959 * p.t13) * p.t2;
}

}  // namespace

template <>
struct Slot<35> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 1220100.0, 7.73436) * slot35_p(p) * series(p.t23, slot35_q);
    }
    static constexpr Deviation deviation{4.0, -0.8};
};

template <>
struct Slot<36> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 1.48e12, 10.135);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

// Slot 37: the same rate as slot 36, with the same deviations.
template <>
struct Slot<37> : Slot<36> {};

// Slot 38: 5.46e9·T9^(-3/2)·t9_eff(0.128)^0.8333333·exp(-7.733·t9_eff(0.128)^(-0.333333));
// +1, -0.5.
template <>
struct Slot<38> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow_at_t9_eff(p, 5.46e9, 0.128, 7.733);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

template <>
struct Slot<39> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.086, -0.455, -0.272, 0.148, 0.225) * gamow(p, 1.67e9, 4.872);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

// Slot 40: 7.71e9·T9^(-3/2)·t9_eff(0.115)^0.8333333·exp(-7.733·t9_eff(0.115)^(-0.333333));
// +1, -0.5.
template <>
struct Slot<40> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow_at_t9_eff(p, 7.71e9, 0.115, 7.733);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

// Slots 41-43: T9 < 10: bump_factor·gamow(A, B); T9 >= 10 a constant.
namespace {

constexpr double bump_threshold = 10.0;

template <class V>
BBN_INLINE V bumped_gamow(const PowersOf<V> &p, double A, double B, double above) {
    return branch(
        p.t9 < bump_threshold, [&] { return bump_factor(p) * gamow(p, A, B); },
        [&] { return above; });
}

}  // namespace

template <>
struct Slot<41> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return bumped_gamow(p, 2.98e10, 11.333, 1.656e7);
    }
    static constexpr Deviation deviation{0.21, -0.21};
};

template <>
struct Slot<42> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return bumped_gamow(p, 32780000000.000004, 13.7307, 5.98e6);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

template <>
struct Slot<43> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return bumped_gamow(p, 4.768e10, 17.992, 1201300.0);
    }
    static constexpr Deviation deviation{1.0, -0.5};
};

template <>
struct Slot<44> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return resonance(p, 4260.0, 2.576) + 3144.0;
    }
    static constexpr Deviation deviation{0.3, -0.3};
};

BBN_SLOT_GROUP_PASSES(, 25, 44)

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
