// SPDX-License-Identifier: BSD-3-Clause
// Nuclear rate slots 45-100: closed-form fits in T9.
//
// Ten slots carry deviations of their own (48, 49, 54-60, 77); the rest keep
// the factors 10 and 0.1.  A slot with two formulas takes the first for
// T9 <= threshold and the second above it; the two do not meet, the rate
// jumps at the threshold.
#include <array>
#include <cmath>

#include "nuclear/passes.h"

namespace bbn::nuclear {
// BBN_ISA gives each build of these sources its own inline namespace, so the copies compiled for
// different instruction sets can be linked into one program without their Slot functions clashing.
// Code inside bbn::nuclear still names them without the extra qualifier.
inline namespace BBN_ISA {

namespace {

// Written for any V, so the same formula serves one temperature as a double and four at once as a
// vec4.
template <class V>
constexpr V sq(V x) {
    return x * x;
}

// (T9^(2/3) - a)² + b
template <class V>
inline V shifted_t23_sq(const PowersOf<V> &p, double a, double b) {
    // Used as a divisor, so b must stay positive: it is the smallest value the sum can reach, at
    // T9 = a^(3/2). For Slot<51> that is T9 of about 0.0045, where the divisor is 0.000469 and the
    // quotient is strongly raised.
    return sq(p.t23 - a) + b;
}

// 1 + c·exp(-E/T9 + k·T9)
template <class V>
inline V one_plus_exp(const PowersOf<V> &p, double c, double E, double k) {
    // k = 0 drops the linear term, and c may be negative, as in Slot<82>. With E > 0 and k < 0 the
    // exponent peaks at T9 = sqrt(E/|k|), which bounds the factor; with k > 0 it keeps growing
    // with T9.
    return 1.0 + c * exp(p, -E * p.inv + k * p.t9);
}

// A·T9^(-2)·exp(-B·T9^(-1/3))
template <class V>
inline V gamow_t2(const PowersOf<V> &p, double A, double B) {
    return A * (p.inv * p.inv) * exp(p, -B * p.tm13);
}

// A·T9^(-2)·exp(-B·T9^(-1/3) - (T9/C)²)
template <class V>
inline V gamow_t2(const PowersOf<V> &p, double A, double B, double C) {
    // C is a plain double, so its reciprocal is one scalar shared by all lanes. Dividing by C
    // instead can round differently in the last bit.
    const V x = p.t9 * (1.0 / C);
    // Both exponents go into one exp call. The quadratic part is a cutoff: it multiplies the term
    // by about 0.37 at T9 = C and by about 0.018 at T9 = 2C.
    return A * (p.inv * p.inv) * exp(p, -B * p.tm13 - x * x);
}

// exp(-a·(T9 - c)²)
template <class V>
inline V gaussian(const PowersOf<V> &p, double a, double c) {
    // Equals 1 at T9 = c and falls to 1/e at a distance of 1/sqrt(a): about 1.41 for a = 0.5 and
    // 0.45 for a = 5, the two widths Slot<59> uses.
    return exp(p, -a * sq(p.t9 - c));
}

}  // namespace

template <>
struct Slot<45> : DefaultDeviation {
    // The rate does not depend on temperature, so any P is accepted and a plain double comes back
    // even when P holds four lanes. A caller that stores vectors has to spread the value over the
    // lanes itself.
    template <class P>
    static double central(const P &) {
        return 66200.0;
    }
};

template <>
struct Slot<46> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The constant is the floor of the rate: the exponential in the resonance vanishes as T9
        // goes to 0 and leaves 729. At T9 = 1 the sum is 2400·exp(-0.223) + 729, about 2649.
        return resonance(p, 2400.0, 0.223) + 729.0;
    }
};

// Slot 47: 1.69e8·(1 - 0.048·T9^(1/2) + 0.01·T9); default.
constexpr std::array<double, 3> slot47_poly{1.0, -0.048, 0.01};  // in T9^(1/2)
template <>
struct Slot<47> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The series runs in T9^(1/2), so coefficient k multiplies T9^(k/2); passing p.t9 would
        // give another formula. The polynomial has its minimum of 0.9424 at T9 = 5.76, so it never
        // reaches zero.
        return 1.69e8 * series(p.t12, slot47_poly);
    }
};

// Slot 48: 2.2e7·(1 + 1.064·T9); mirrored d(T9).
constexpr std::array<double, 3> slot48_dev{-0.10794, 0.022003, -0.00351236};
template <>
struct Slot<48> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return 2.2e7 * (1.0 + 1.064 * p.t9);
    }
    // d = 0.022003·T9 - 0.10794 - 0.00351236·T9²
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        // One polynomial serves both sides, and high is fixed at compile time. d is negative at
        // every T9: it peaks at about -0.073 near T9 = 3.13, and at T9 = 1 it is about -0.0894.
        // The unnamed second argument is ignored, as d depends on T9 alone.
        return mirrored<high>(series(p.t9, slot48_dev));
    }
};

// Slot 49: poly(T9)·gamow(261000, 10.264) + resonance(2050, 7.345); ±0.15.
constexpr std::array<double, 5> slot49_poly{1.0, -0.0511, 0.0468, -0.0066, 0.000312};
template <>
struct Slot<49> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The polynomial scales the gamow term only; the resonance is added unscaled.
        return series(p.t9, slot49_poly) * gamow(p, 261000.0, 10.264) + resonance(p, 2050.0, 7.345);
    }
    // Here deviation is a constant, while in slots such as 48 it is a function template of the
    // same name, so code that uses a Slot has to handle both kinds. The positive value comes
    // first.
    static constexpr Deviation deviation{0.15, -0.15};
};

template <>
struct Slot<50> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The two resonances share the same power of T9, so their ratio depends on the
        // exponentials alone. The second has 28 times the amplitude but the larger exponent, and
        // overtakes the first at about T9 = 7.175/ln 28.2 = 2.15.
        return poly_thirds(p, 0.04, 1.52, 0.428, 2.15, 1.54) * gamow(p, 1.33e7, 10.359, 0.846) +
               resonance(p, 96400.0, 3.445) + resonance(p, 2.72e6, 10.62);
    }
};

// Slot 51: poly(T9)·gamow(1.68e6, 12.064)/((T9^(2/3) - 0.0273)² + 0.000469); default.
constexpr std::array<double, 5> slot51_poly{1.0, 0.977, 1.87, -0.272, 0.013};
template <>
struct Slot<51> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return series(p.t9, slot51_poly) * gamow(p, 1.68e6, 12.064) /
               shifted_t23_sq(p, 0.0273, 0.000469);
    }
};

// Slot 52: poly(T9)·gamow(4.58e7, 12.097, 0.6) + resonance + 28000·T9^0.104·exp(-3.892/T9);
// default.
constexpr std::array<double, 3> slot52_poly{1.0, 0.353, -0.842};
template <>
struct Slot<52> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The quadratic changes sign near T9 = 1.32, after which the first term subtracts. The
        // terms therefore have meaning only as a sum, and none should be used as a rate by itself.
        return series(p.t9, slot52_poly) * gamow(p, 4.58e7, 12.097, 0.6) +
               resonance(p, 6820.0, 1.738) + power_exp(p, 28000.0, 0.104, 3.892);
    }
};

template <>
struct Slot<53> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.031, 3.11, 0.665, 4.61, 2.5) * gamow(p, 42400.0, 13.658, 1.627) +
               resonance(p, 8840.0, 7.021);
    }
};

template <>
struct Slot<54> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 4.02e11, 12.12);
    }
    static constexpr Deviation deviation{0.3, -0.3};
};

// Slot 55: poly(T9)·gamow(2.11e11, 10.361, 0.4) + resonance + 4.65e8·T9^(-0.293)·exp(-4.396/T9);
// hi and lo formulas.
constexpr std::array<double, 3> slot55_poly{1.0, -0.189, 35.2};
// Holds only the polynomial part of the high formula; deviation adds the exponential part.
constexpr std::array<double, 3> slot55_hi_dev{0.09849, 0.0121, -0.0005987};
template <>
struct Slot<55> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return series(p.t9, slot55_poly) * gamow(p, 2.11e11, 10.361, 0.4) +
               resonance(p, 5.24e8, 3.446) + power_exp(p, 4.65e8, -0.293, 4.396);
    }
    // hi = 0.09849 + 0.9084·exp(-20·T9) + 0.0121·T9 - 0.0005987·T9²
    // lo = -0.15236 - 0.676965·exp(-20·T9) + 0.13113·T9·exp(-T9)
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        // Both formulas need this exponential, so it is formed before the choice. It matters only
        // at low T9: it is 1/e at T9 = 0.05 and about 4.5e-5 at T9 = 0.5.
        const V e20 = exp(p, -20.0 * p.t9);
        // As T9 goes to 0 the high value tends to 1.00689 and the low one to -0.829325. The
        // T9·exp(-T9) term is largest at T9 = 1, where it lifts the low value to about -0.104.
        return high ? series(p.t9, slot55_hi_dev) + 0.9084 * e20
                    : -0.15236 - 0.676965 * e20 + 0.13113 * p.t9 * exp(p, -p.t9);
    }
};

// Slot 56: T9 <= 0.8: poly(T9)·gamow(2.56e10, 12.064)/((T9^(2/3) - 0.026)² + 0.00047);
// above: poly(T9)·gamow(1.01e10, 12.064); mirrored d(T9).
constexpr std::array<double, 7> slot56_poly_below{1.0, 5.95, 29.2, -316.0, 914.0, -1085.0, 465.0};
// Valid only on its own side of the threshold: the constant term is -1 and the polynomial is
// negative below T9 of about 0.064. At T9 = 0.8 it is 10.04.
constexpr std::array<double, 4> slot56_poly_above{-1.0, 15.8, -2.6, 0.125};
// The cubic falls steadily with T9, from -0.101 at 0 through about -0.211 at T9 = 1 to -0.496 at
// T9 = 10.
constexpr std::array<double, 4> slot56_dev{-0.101, -0.1234, 0.01418, -0.000579};
template <>
struct Slot<56> {
    // T9 equal to 0.8 takes the first formula. Both formulas have the same gamow exponent, so the
    // jump there comes from the prefactors: about 1.243e11 below against 1.014e11 above, a drop of
    // some 18 percent.
    static constexpr double threshold = 0.8;
    template <class V>
    static V central(const PowersOf<V> &p) {
        // With V = vec4 the four temperatures can lie on both sides of the threshold, so a plain
        // if cannot choose. The comparison goes to branch together with both formulas as
        // callables, which leaves the choice per lane to it.
        return branch(
            p.t9 <= threshold,
            [&] {
                return series(p.t9, slot56_poly_below) * gamow(p, 2.56e10, 12.064) /
                       shifted_t23_sq(p, 0.026, 0.00047);
            },
            [&] { return series(p.t9, slot56_poly_above) * gamow(p, 1.01e10, 12.064); });
    }
    // d = -0.101 - 0.1234·T9 + 0.01418·T9² - 0.000579·T9³
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        return mirrored<high>(series(p.t9, slot56_dev));
    }
};

// Same exponent as Slot<54> and exactly half its amplitude, 2.01e11 against 4.02e11, with the same
// deviations. Changing one slot alone breaks that ratio.
template <>
struct Slot<57> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 2.01e11, 12.12);
    }
    static constexpr Deviation deviation{0.3, -0.3};
};

// Slot 58: poly_thirds·gamow(4.06e6, 18.79, 1.326) + resonance + (10100/T9)·exp(-7.269/T9);
// (+1, -0.5).
template <>
struct Slot<58> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.022, 1.54, 0.239, 2.2, 0.869) * gamow(p, 4.06e6, 18.79, 1.326) +
               resonance(p, 1910.0, 3.484) + power_exp(p, 10100.0, -1.0, 7.269);
    }
    // The two sides are not symmetric, so the order matters: the high value is first and the low
    // value second.
    static constexpr Deviation deviation{1.0, -0.5};
};

// Slot 59: T9 <= 1.21: poly(T9)·gamow(9.72e7, 19.163, 0.4) + resonance(335, 2.959)
//   + 10400·T9^(-0.023)·exp(-4.922/T9);
// above: 7945·poly(T9)·T9^(-0.023)·exp(-4.922/T9) + resonance(1187, 2.959); hi and lo formulas.
constexpr std::array<double, 3> slot59_poly_below{1.0, 2.84, -7.89};
// Multiplies the power_exp term, not a gamow term as the polynomial below the threshold does. It
// stays positive up to T9 of about 16.3.
constexpr std::array<double, 3> slot59_poly_above{1.0, 0.1466, -0.01273};
template <>
struct Slot<59> {
    static constexpr double threshold = 1.21;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 <= threshold,
            [&] {
                return series(p.t9, slot59_poly_below) * gamow(p, 9.72e7, 19.163, 0.4) +
                       resonance(p, 335.0, 2.959) + power_exp(p, 10400.0, -0.023, 4.922);
            },
            [&] {
                return series(p.t9, slot59_poly_above) * power_exp(p, 7945.0, -0.023, 4.922) +
                       resonance(p, 1187.0, 2.959);
            });
    }
    // hi = 0.248 + 0.096575·g6 - 0.05796·g02 + 0.7442·exp(-20·T9)
    // lo = -0.2246 + 0.039114·g6 + 0.0316·g02 - 0.50145·exp(-20·T9)
    // with g6 = exp(-0.5·(T9 - 6)²), g02 = exp(-5·(T9 - 0.2)²)
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        // Each gaussian acts around its own centre. At T9 = 6 g6 is 1 and the other two terms
        // vanish, giving high 0.344575 and low -0.185486. At T9 = 0.2 g02 is 1 and e20 is about
        // 0.018, giving about 0.2037 and -0.2022.
        const V g6 = gaussian(p, 0.5, 6.0);
        const V g02 = gaussian(p, 5.0, 0.2);
        const V e20 = exp(p, -20.0 * p.t9);
        return high ? 0.248 + 0.096575 * g6 - 0.05796 * g02 + 0.7442 * e20
                    : -0.2246 + 0.039114 * g6 + 0.0316 * g02 - 0.50145 * e20;
    }
};

// Slot 60: T9 <= 2: poly(T9)·gamow(1.29e10, 23.214, 0.8) + two resonances
//   + 16300·T9^0.178·exp(-15.281/T9);
// above: 1410·T9^0.636·exp(-3.015/T9); hi and lo polynomials in T9.
constexpr std::array<double, 4> slot60_poly{1.0, -6.47, 19.5, -19.3};
// At T9 = 0 the high and low values are the constant terms, 0.3298 and -0.35187; at T9 = 1 the
// sums are about 0.4258 and -0.3391.
constexpr std::array<double, 5> slot60_hi_dev{0.3298, 0.127, -0.03611, 0.0053544, -0.00026134};
constexpr std::array<double, 5> slot60_lo_dev{-0.35187, 0.0531, -0.04684, 0.006771, -0.0003021};
template <>
struct Slot<60> {
    static constexpr double threshold = 2.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 <= threshold,
            [&] {
                return series(p.t9, slot60_poly) * gamow(p, 1.29e10, 23.214, 0.8) +
                       resonance(p, 12500.0, 6.498) + resonance(p, 144000.0, 10.177) +
                       power_exp(p, 16300.0, 0.178, 15.281);
            },
            [&] { return power_exp(p, 1410.0, 0.636, 3.015); });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        // Both arms of the conditional must have one type, so the two arrays need equal length.
        // Adding a coefficient to one means padding the other with a zero.
        return series(p.t9, high ? slot60_hi_dev : slot60_lo_dev);
    }
};

template <>
struct Slot<61> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 1.08e15, 27.36);
    }
};

template <>
struct Slot<62> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // t9_eff is given the reciprocal, 1/15.1 or about 0.0662, and not 15.1 itself.
        return gamow_eff(p, 8.62e13, 19.461, t9_eff(p, 1.0 / 15.1));
    }
};

// Slot 63: poly_thirds·gamow(4.62e13, 23.87, 0.049) + three resonances + 2.4e8·exp(-12.732/T9);
// default.
template <>
struct Slot<63> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The last term carries no power of T9, so it is written out with exp; using resonance
        // there would bring in an extra T9^(-3/2).
        return poly_thirds(p, 0.017, 8.57, 1.05, 74.51, 23.15) * gamow(p, 4.62e13, 23.87, 0.049) +
               resonance(p, 7.34e-5, 1.184) + resonance(p, 0.227, 1.834) +
               resonance(p, 126000.0, 4.179) + 2.4e8 * exp(p, -12.732 * p.inv);
    }
};

// The constant prefactors exp(6.44), exp(7.3) and exp(7.4) of slots 64-66,
// evaluated once.
const double slot64_prefactor = bbn::exp(6.44);
// Plain const, not constexpr: if the initializer is not folded at compile time, the value is set
// during program start. Code that runs in another source file's static initialization must not
// evaluate slots 64-66, or it may read a zero prefactor.
const double slot65_prefactor = bbn::exp(7.3);
const double slot66_prefactor = bbn::exp(7.4);

template <>
struct Slot<64> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return slot64_prefactor * gamow(p, 7.16e8, 12.6);
    }
};

template <>
struct Slot<65> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return slot65_prefactor * gamow(p, 9.53e8, 14.8);
    }
};

template <>
struct Slot<66> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // Slots 65 and 66 have the same gamow exponent, so their ratio is fixed by the amplitudes:
        // about 1635.98·1.41e9 against 1480.30·9.53e8, or 1.635 at every T9.
        return slot66_prefactor * gamow(p, 1.41e9, 14.8);
    }
};

template <>
struct Slot<67> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // Apart from the exponential, the denominator makes the rate fall as T9^(-2) at low T9 and
        // as T9^(-3) well above T9 = 1/0.344, about 2.9. At T9 = 1 the result is about 6.66e-7.
        return 2.59e-6 * exp(p, -1.062 * p.inv) / (p.t2 * (1.0 + 0.344 * p.t9));
    }
};

// Slot 68: 2.79e-8·T9^(-3)·exp(-4.4027/T9) + resonance(1.35e-8, 24.811); default.
// The power of T9 in the first term is -3, not the resonance's -3/2.
template <>
struct Slot<68> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return power_exp(p, 2.79e-8, -3.0, 4.4027) + resonance(p, 1.35e-8, 24.811);
    }
};

template <>
struct Slot<69> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 8.65e9, 8.52, 2.53) + resonance(p, 2.31e9, 4.64);
    }
};

template <>
struct Slot<70> : DefaultDeviation {
    template <class P>
    static double central(const P &) {
        return 4.02e8;
    }
};

// Slot 71: poly_thirds·gamow(2.11e11, 10.359, 0.52) + (5.79e8/T9)·exp(-3.046/T9)
//   + 8.5e8·T9^(-0.75)·exp(-5.8/T9); default.
template <>
struct Slot<71> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The last two terms fall as T9^(-1) and T9^(-0.75), so they go through power_exp;
        // resonance would fix the power at -3/2.
        return poly_thirds(p, 0.04, 1.09, 0.307, 3.21, 2.3) * gamow(p, 2.11e11, 10.359, 0.52) +
               power_exp(p, 5.79e8, -1.0, 3.046) + power_exp(p, 8.5e8, -0.75, 5.8);
    }
};

// Slot 72: poly_thirds·gamow(2.2e12, 12.095, 1.644) + two resonances
//   + (3.88e9/T9)·exp(-14.154/T9); default.
template <>
struct Slot<72> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.034, 0.14, 0.034, 0.19, 0.116) * gamow(p, 2.2e12, 12.095, 1.644) +
               resonance(p, 4.03e6, 1.734) + resonance(p, 6.73e9, 6.262) +
               power_exp(p, 3.88e9, -1.0, 14.154);
    }
};

template <>
struct Slot<73> : DefaultDeviation {
    template <class P>
    static double central(const P &) {
        return 1.58e8;
    }
};

template <>
struct Slot<74> : DefaultDeviation {
    template <class P>
    static double central(const P &) {
        return 450.0;
    }
};

template <>
struct Slot<75> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // As in Slot<46>, the added constant is what remains when the exponential dies out at low
        // T9.
        return resonance(p, 238000.0, 1.67) + 119.0;
    }
};

template <>
struct Slot<76> : DefaultDeviation {
    template <class P>
    static double central(const P &) {
        return 9940.0;
    }
};

// Slot 77: 1.178e8·poly(T9)·(1 + 1.131·exp(-12.892/T9 + 0.019·T9)); ±0.3.
constexpr std::array<double, 4> slot77_poly{1.0, 0.336, -0.03792, 0.00202};
template <>
struct Slot<77> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // At T9 = 10 the polynomial is 2.588 and the last factor is 1 + 1.131·exp(-1.0992), about
        // 1.377, so the rate is about 4.20e8.
        return 1.178e8 * series(p.t9, slot77_poly) * one_plus_exp(p, 1.131, 12.892, 0.019);
    }
    static constexpr Deviation deviation{0.3, -0.3};
};

// Slot 78: (1.112e8/T9^(1/2))·exp(-4.983/T9) + 239000·(1 + 0.361·T9^(1/2) + 0.502·T9);
// default.
constexpr std::array<double, 3> slot78_poly{1.0, 0.361, 0.502};  // in T9^(1/2)
template <>
struct Slot<78> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The first term falls as T9^(-1/2) and vanishes at low T9, leaving 239000. At T9 = 1 the
        // two terms are about 7.62e5 and 4.45e5.
        return 1.112e8 * p.tm12 * exp(p, -4.983 * p.inv) + 239000.0 * series(p.t12, slot78_poly);
    }
};

// Slot 79: 1.158e8·poly(T9)·(1 + 0.387·exp(-26.171/T9 + 0.118·T9)); default.
constexpr std::array<double, 4> slot79_poly{1.0, 0.219, -0.029, 0.00173};
template <>
struct Slot<79> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // k is positive here, so the exponent passes zero at T9 = sqrt(26.171/0.118), about 14.9;
        // above that the last factor exceeds 1.387 and keeps rising.
        return 1.158e8 * series(p.t9, slot79_poly) * one_plus_exp(p, 0.387, 26.171, 0.118);
    }
};

// Slot 80: 3.5e7·(1 + 0.188·T9^(1/2) + 0.015·T9); default.
constexpr std::array<double, 3> slot80_poly{1.0, 0.188, 0.015};  // in T9^(1/2)
template <>
struct Slot<80> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return 3.5e7 * series(p.t12, slot80_poly);
    }
};

// Slot 81: poly(T9)·gamow(2e7, 13.692, 0.46) + resonance(1e5, 4.913) + resonance(424000, 21.62);
// default.
constexpr std::array<double, 4> slot81_poly{1.0, 9.89, -59.8, 266.0};
template <>
struct Slot<81> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return series(p.t9, slot81_poly) * gamow(p, 2e7, 13.692, 0.46) + resonance(p, 1e5, 4.913) +
               resonance(p, 424000.0, 21.62);
    }
};

// Slot 82: (gamow(9.57e7, 13.72, 1)·(1 + 3.56·T9) + resonance(1.5e6, 5.93)
//   + 683000·T9^(-0.864)·exp(-12.057/T9))·(1 - 2.07·exp(-37.938/T9)); default.
// The last factor turns negative above T9 = 37.938/ln 2.07.
template <>
struct Slot<82> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The outer brackets matter: the last factor scales all three terms. k = 0 leaves only the
        // -E/T9 part of its exponent, and at T9 = 10 the factor is about 0.953.
        return (gamow(p, 9.57e7, 13.72, 1.0) * (1.0 + 3.56 * p.t9) + resonance(p, 1.5e6, 5.93) +
                power_exp(p, 683000.0, -0.864, 12.057)) *
               one_plus_exp(p, -2.07, 37.938, 0.0);
    }
};

// Slot 83: poly_thirds·gamow(6.8e6, 13.741, 5.721) + resonance(5360, 3.811)
//   + 98200·T9^(-1/3)·exp(-4.739/T9); default.
template <>
struct Slot<83> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // T9^(-1/3) is already held in p.tm13, so the last term uses it directly and needs no
        // general power.
        return poly_thirds(p, 0.03, 0.503, 0.107, 0.213, 0.115) * gamow(p, 6.8e6, 13.741, 5.721) +
               resonance(p, 5360.0, 3.811) + 98200.0 * p.tm13 * exp(p, -4.739 * p.inv);
    }
};

template <>
struct Slot<84> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.027, -0.803, -0.154, 5.0, 2.44) * gamow(p, 4.04e7, 15.202, 1.191) +
               resonance(p, 243000.0, 6.348);
    }
};

// Slot 85: poly_thirds·gamow(4.9e7, 15.228, 3.294) + resonance(2370, 3.011)
//   + 21900·exp(-12.53/T9); default.
template <>
struct Slot<85> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.027, -0.778, -0.149, 0.261, 0.127) *
                   gamow(p, 4.9e7, 15.228, 3.294) +
               resonance(p, 2370.0, 3.011) + 21900.0 * exp(p, -12.53 * p.inv);
    }
};

template <>
struct Slot<86> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.027, 0.219, 0.042, 6.83, 3.32) * gamow(p, 9.78e8, 15.251, 0.45) +
               resonance(p, 11100.0, 3.328) + resonance(p, 14900.0, 4.665) +
               resonance(p, 3.8e6, 11.048);
    }
};

// Slot 87: T9 <= 2.5: poly(T9)·gamow(1.12e12, 15.253, 0.28) + two resonances;
// above: 4.17e7·T9^0.917·exp(-3.292/T9); default.
constexpr std::array<double, 3> slot87_poly{1.0, 4.95, 143.0};
template <>
struct Slot<87> : DefaultDeviation {
    // At T9 = 2.5 the first formula still applies, and its two resonances give about 2.15e7. Just
    // above, the second formula gives about 2.59e7, so the rate jumps up by roughly a fifth.
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 <= threshold,
            [&] {
                return series(p.t9, slot87_poly) * gamow(p, 1.12e12, 15.253, 0.28) +
                       resonance(p, 1.01e8, 3.643) + resonance(p, 1.19e9, 7.406);
            },
            [&] { return power_exp(p, 4.17e7, 0.917, 3.292); });
    }
};

// Slot 88: (1.04e8/T9²)·exp(-32.12·T9^(-1/3) - (T9/3.496)²)/(1 + 0.0489·T9^(-2/3))²
//   + (1.76e8/T9²)·exp(-32.12·T9^(-1/3))/(1 + 0.2654·T9^(-2/3))²
//   + resonance(1250, 27.499) + 0.0143·T9^5·exp(-15.541/T9); default.
template <>
struct Slot<88> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The argument count selects the overload: the first call has the quadratic cutoff, the
        // second has none. Both squared divisors tend to 1 at high T9 and reduce the terms at low
        // T9; at T9 = 0.1 they are about 1.51 and 4.98.
        return gamow_t2(p, 1.04e8, 32.12, 3.496) / sq(1.0 + 0.0489 * p.tm23) +
               gamow_t2(p, 1.76e8, 32.12) / sq(1.0 + 0.2654 * p.tm23) +
               resonance(p, 1250.0, 27.499) + power_exp(p, 0.0143, 5.0, 15.541);
    }
};

template <>
struct Slot<89> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 9.6e14, 27.99);
    }
};

// Slot 90: poly_thirds·gamow(5.37e11, 28.234, 0.347) + two resonances
//   + 5.32e6·T9^(-0.375)·exp(-11.617/T9); default.
template <>
struct Slot<90> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return poly_thirds(p, 0.015, 5.575, 0.576, 15.888, 4.174) *
                   gamow(p, 5.37e11, 28.234, 0.347) +
               resonance(p, 0.00544, 2.827) + resonance(p, 336.0, 5.178) +
               power_exp(p, 5.32e6, -0.375, 11.617);
    }
};

// Slot 91: gamow_eff(7.15e15, 31.883, t9_eff2(0.0478, 0.00756))
//   ·(1 + 0.14·exp(-0.275/T9 - 0.21·T9)); default.
template <>
struct Slot<91> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // With k negative the last factor stays close to 1: it peaks near T9 = 1.14 at about
        // 1.087.
        return gamow_eff(p, 7.15e15, 31.883, t9_eff2(p, 0.0478, 0.00756)) *
               one_plus_exp(p, 0.14, 0.275, -0.21);
    }
};

template <>
struct Slot<92> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 5.59e16, 35.6);
    }
};

template <>
struct Slot<93> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow_eff(p, 3.23e17, 35.829, t9_eff2(p, 0.0776, 0.0264));
    }
};

template <>
struct Slot<94> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 1.2e13, 27.989, 9.589);
    }
};

// Slot 95: poly_thirds·gamow(6.97e12, 28.234, 0.14) + two resonances
//   + 4.49e6·T9^0.6·exp(-8.596/T9); default.
template <>
struct Slot<95> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // Slot<90> uses the same exponents 28.234, 2.827 and 5.178, but its amplitudes,
        // polynomial, cutoff and last term differ.
        return poly_thirds(p, 0.015, 8.115, 0.838, 39.804, 10.456) *
                   gamow(p, 6.97e12, 28.234, 0.14) +
               resonance(p, 1.79, 2.827) + resonance(p, 1710.0, 5.178) +
               power_exp(p, 4.49e6, 0.6, 8.596);
    }
};

template <>
struct Slot<96> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 3.04e15, 28.45);
    }
};

// Slot 97: w = 1 + 73.318·exp(-58.176/T9 - 0.198·T9);
// T9 <= 4: w·(poly(T9)·(3.78e14/T9²)·exp(-32.333·T9^(-1/3) - (T9/0.71)²)
//   + 2.3e7·T9^0.45·exp(-13.03/T9));
// above: w·7.59e6·T9^1.078·exp(-12.056/T9); default.
constexpr std::array<double, 4> slot97_poly{1.0, 46.8, -292.0, 738.0};
template <>
struct Slot<97> : DefaultDeviation {
    static constexpr double threshold = 4.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        // Scales both formulas, so it is formed once ahead of the branch and captured by
        // reference. It lies between 1 and about 1.083, with its peak near T9 = 17.1.
        const V w = one_plus_exp(p, 73.318, 58.176, -0.198);
        return branch(
            p.t9 <= threshold,
            [&] {
                return w * (series(p.t9, slot97_poly) * gamow_t2(p, 3.78e14, 32.333, 0.71) +
                            power_exp(p, 2.3e7, 0.45, 13.03));
            },
            [&] { return w * power_exp(p, 7.59e6, 1.078, 12.056); });
    }
};

// Slot 98: u = 1/T9 + 0.0215424;
// 0.60221·((6.52581e9 + (1.56921e11 - 4.074e9·T9^(1/3) + 1.28302e9·T9)·T9^(-2/3))
//   ·exp(-14.835·T9^(-1/3))
//   + 4.97838e13·u^(1/6)·T9^(-1/2)·exp(-14.8348·u^(1/3))/(46.42 + T9)); default.
constexpr std::array<double, 4> slot98_poly{1.56921e11, -4.074e9, 0.0, 1.28302e9};  // in T9^(1/3)
template <>
struct Slot<98> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The added constant keeps u above 0.0215424 for every positive T9, so the roots below are
        // defined and u does not fade out at high T9.
        const V u = p.inv + 0.0215424;
        const V u13 = cbrt_of(p, u);
        // The square root of the cube root gives u^(1/6) without a general power. At T9 = 1, u13
        // is about 1.00713 and u16 about 1.00356.
        const V u16 = sqrt_of(u13);
        // The zero in slot98_poly stands for the missing T9^(2/3) term and keeps 1.28302e9 on T9;
        // removing it would shift that coefficient to the wrong power. At T9 = 1 the bracket is
        // about 1.607e11.
        const V direct =
            (6.52581e9 + series(p.t13, slot98_poly) * p.tm23) * exp(p, -14.835 * p.tm13);
        // Since u13 levels off at about 0.278, the exponential here tends to exp(-4.13) at high T9
        // and not to 1.
        const V resonant = 4.97838e13 * u16 * p.tm12 * exp(p, -14.8348 * u13) / (46.42 + p.t9);
        return 0.60221 * (direct + resonant);
    }
};

template <>
struct Slot<99> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow_cutoff(p, 6.60999e12, 16.8242, 0.234041, 1.10272, 0.921391);
    }
};

// Same form as Slot<99> with its own five constants. All of them are plain doubles, so swapping
// two still compiles and silently changes the rate.
template <>
struct Slot<100> : DefaultDeviation {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow_cutoff(p, 7.23773e12, 16.8869, 0.242434, 1.08715, 0.944456);
    }
};

// Has to stay below all the specializations: a Slot must be specialized before anything uses it.
// The range includes both ends, so a slot added or removed at either end means changing these
// bounds too.
BBN_SLOT_GROUP_PASSES(, 45, 100)

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
