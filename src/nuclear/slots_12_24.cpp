// SPDX-License-Identifier: BSD-3-Clause
// Nuclear rate slots 12-24: the precise fits, most with high and low fits of
// their own.
//
// Series tables list the coefficient of every power in order, the lowest
// first: in powers of T9^(1/2) two to a line (T9^k, T9^(k+1/2)), in powers of
// T9^(1/3) three to a line (T9^k, T9^(k+1/3), T9^(k+2/3)).
#include <array>
#include <cmath>
#include <limits>

#include "nuclear/passes.h"

namespace bbn::nuclear {
// Computes thirteen nuclear rates as functions of temperature T9, together with the high and low
// deviation of each rate. A slot's central picks the formula or constant for the given T9, taking
// powers of T9 from the shared PowersOf object. Where the deviation varies by formula it is a
// function, which receives the central rate R and sets the slot's high or low fit against it, so R
// must come from the same p. Elsewhere deviation is a constant pair. The inline namespace takes
// its name from a macro, so builds with different names get separate symbols while callers still
// write bbn::nuclear.
inline namespace BBN_ISA {

namespace {

// gamow(1, B)·Σ c[k]·T9^(k/3)
template <class V, std::size_t N>
inline V gamow_thirds(const PowersOf<V> &p, double B, const std::array<double, N> &c) {
    // N is deduced from the table and fixes the highest power: nine coefficients end at T9^(8/3),
    // eighteen at T9^(17/3). Adding or removing an entry in the middle shifts the later
    // coefficients to another power.
    return gamow(p, 1.0, B) * series(p.t13, c);
}

// T9^(-2/3)·exp(-B·T9^(-1/3) - G·T9²): gamow(1, B)·exp(-G·T9²) as one
// exponential.
template <class V>
inline V gamow_damped(const PowersOf<V> &p, double B, double G) {
    // Adding the exponents replaces two exp calls by one. With B = 8.6256687 and G = 1.137519 at
    // T9 = 1 the exponent is -9.7631877. The prefactor is 1, so callers put their scale into the
    // coefficients.
    return p.tm23 * exp(p, -B * p.tm13 - G * p.t2);
}

}  // namespace

// ---- Slot 12 -----------------------------------------------------------

// clang-format off
// T9 <= 1.5: 44216·N(T9)/D(T9), whole powers
constexpr std::array<double, 6> slot12_numerator = {
    1.0, 3.75191, 1.92934, 0.746503, 0.0197023, 3.00491e-06};
// All coefficients here are positive, so for T9 >= 0 the sum is at least 1 and the division in
// central cannot meet a zero.
constexpr std::array<double, 5> slot12_denominator = {
    1.0, 5.4678, 5.62395, 0.489312, 0.00747806};
// clang-format on
// d = -0.00449213·Nd(T9)/Dd(T9), whole powers
constexpr std::array<double, 4> slot12_dev_numerator = {1.0, 3.08947, 0.13277, 1.66472};
// Positive coefficients again keep this sum at 1 or more for T9 >= 0.
constexpr std::array<double, 4> slot12_dev_denominator = {1.0, 2.75245, 1.40958, 0.8791};
// clang-format off
// T9 > 1.5: 47420·Σ c[k]·T9^(k/2)
constexpr std::array<double, 6> slot12_halves = {
    1.0, -0.8504,  // 0, 1/2
    0.4895, -0.09623,  // 1, 3/2
    0.008471, -0.00028};  // 2, 5/2
// clang-format on

// Slot 12: T9 <= 1.5 ratio of polynomials, mirrored d(T9); T9 > 1.5 series
// in T9^(1/2), ±0.078.
template <>
struct Slot<12> {
    // Central and deviation both test this constant with <=, so T9 = 1.5 itself belongs to the
    // polynomial ratio in both. Changing only one of the tests would pair a rate with the
    // deviation of the other range.
    static constexpr double threshold = 1.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The two formulas are passed as callables, so branch decides how they are evaluated, and
        // central never has to turn a comparison of V into a bool.
        return branch(
            p.t9 <= threshold,
            [&] {
                // Both sums start at 1, so the rate tends to 44216 as T9 goes to 0. At T9 = 1.5
                // this ratio gives about 25518, while the series in the other arm would give about
                // 25333, so the side on which the boundary falls is visible in the result.
                return 44216.0 * series(p.t9, slot12_numerator) / series(p.t9, slot12_denominator);
            },
            [&] { return 47420.0 * series(p.t12, slot12_halves); });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V) {
        // Unlike central, this is a plain if, so it compiles only for a V whose comparison
        // converts to bool. One signed d serves both directions, with mirrored choosing by high.
        // At T9 = 1.5, d is about -0.0046; just above, the size changes to 0.078.
        if (p.t9 <= threshold)
            return mirrored<high>(-0.00449213 * series(p.t9, slot12_dev_numerator) /
                                  series(p.t9, slot12_dev_denominator));
        return high ? 0.078 : -0.078;
    }
};

// ---- Slots 13-15 -------------------------------------------------------

template <>
struct Slot<13> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // Linear in T9 with no threshold: 66.2 at T9 = 0 and 66.2·19.9 = 1317.38 at T9 = 1.
        return 66.2 * (1.0 + 18.9 * p.t9);
    }
    // The deviation does not depend on T9, so it is a data member with the high value first and
    // the low value second, under the same name that other slots give to a function.
    static constexpr Deviation deviation{0.3, -0.3};
};

template <>
struct Slot<14> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The slope dominates early: the rate is 6.62 at T9 = 0 but 6.62·906 = 5997.72 at T9 = 1.
        return 6.62 * (1.0 + 905.0 * p.t9);
    }
    // As fractions of the rate these mean twice and half the central value: unequal in size, but
    // the same factor up and down.
    static constexpr Deviation deviation{1.0, -0.5};
};

template <>
struct Slot<15> {
    // Nothing here depends on T9, so the argument is unnamed, its type is unconstrained and the
    // result is a plain double instead of V.
    template <class P>
    static double central(const P &) {
        return 5100.0;
    }
    static constexpr Deviation deviation{0.3, -0.3};
};

// ---- Slot 16 -----------------------------------------------------------

// clang-format off
// T9 < 2.5: R = Σ r[k]·T9^(k/2), variance V = Σ v[k]·T9^(k/2) (positive there)
constexpr std::array<double, 9> slot16_rate = {
    706493500.0, -492736677.238425,  // 0, 1/2
    673321357.1736319, -1365967089.3994067,  // 1, 3/2
    1718115548.0346258, -662993273.9639357,  // 2, 5/2
    -453676581.46835446, 483495192.9033479,  // 3, 7/2
    -122167289.81712557};  // 4
// Seventeen terms go with the nine of the rate: the variance of a sum holds products of its terms,
// so the top power doubles from T9^4 to T9^8.
constexpr std::array<double, 17> slot16_variance = {
    351000000000.0, -507447657706.4073,  // 0, 1/2
    311209741698.9299, -132721198565.86942,  // 1, 3/2
    79015754110.70865, -39825029214.84235,  // 2, 5/2
    20454195156.1715, -14832025658.250046,  // 3, 7/2
    5110885965.380451, -3909348793.6349277,  // 4, 9/2
    3901670017.1412725, -1091952257.3895195,  // 5, 11/2
    1210646464.0648174, -907356174.4271307,  // 6, 13/2
    284269180.4858251, -493578012.6698165,  // 7, 15/2
    250250236.36054292};  // 8
// clang-format on
constexpr Quadrature slot16_quadrature{5.4, 0.00187};

// Slot 16: T9 < 2.5 series in T9^(1/2); T9 >= 2.5 constant; absolute
// quadrature (5.4, 0.00187) with σ = sqrt(V) in both.
template <>
struct Slot<16> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return series(p.t12, slot16_rate); },
            [] { return 481732000.0; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        // Sigma is in the units of the rate, not a fraction of it. At T9 = 0 it is sqrt(3.51e11),
        // about 592453, beside a rate of 706493500. The root needs a sum that is not negative,
        // which holds only below the threshold, so the constant must take over there. V(...) gives
        // both arms one type.
        const V sigma = p.t9 < threshold ? sqrt_of(series(p.t12, slot16_variance)) : V(224626.0);
        // This is the absolute form because sigma is a width; slots 17, 23 and 24 pass a complete
        // high or low rate to quadrature instead.
        return absolute_quadrature<high>(slot16_quadrature, R, sigma);
    }
};

// ---- Slot 17 -----------------------------------------------------------

// clang-format off
// T9 < 2.5: series parts S, S_H, S_L in powers of T9^(1/2)
constexpr std::array<double, 9> slot17_rate = {
    6842303200.0, -14987996000.0,  // 0, 1/2
    17674863000.0, -10576906000.0,  // 1, 3/2
    2662200600.0, 274475980.0,  // 2, 5/2
    -335616080.0, 76425157.0,  // 3, 7/2
    -5930913.9};  // 4
// These coefficients belong with the high resonance constants in deviation, and slot17_low with
// its own; the series and the resonance were fitted as one sum and cannot be exchanged separately.
constexpr std::array<double, 9> slot17_high = {
    6863724100.0, -14998087000.0,  // 0, 1/2
    17654706000.0, -10549873000.0,  // 1, 3/2
    2652869500.0, 272441470.0,  // 2, 5/2
    -333425500.0, 75882824.0,  // 3, 7/2
    -5884183.5};  // 4
constexpr std::array<double, 9> slot17_low = {
    5335637700.0, -10649687000.0,  // 0, 1/2
    12258644000.0, -7122143800.0,  // 1, 3/2
    1699125100.0, 188485190.0,  // 2, 5/2
    -201118800.0, 42410535.0,  // 3, 7/2
    -3005281.4};  // 4
// clang-format on
constexpr Quadrature slot17_quadrature{1.2, 0.02082};

// Slot 17: T9 < 2.5 series in T9^(1/2) minus a resonance (plus one in the
// low fit); T9 >= 2.5 constants; quadrature (1.2, 0.02082) in both.
template <>
struct Slot<17> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The comparison is strict, so T9 = 2.5 exactly takes the constant, and deviation uses the
        // same test.
        return branch(
            p.t9 < threshold,
            [&] { return series(p.t12, slot17_rate) - resonance(p, 22829440.0, 0.050351813); },
            [] { return 1280390000.0; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold) {
            // The whole expression is selected, not just the table, because the resonance is
            // subtracted in the high fit and added in the low one. As high is a template constant,
            // only the chosen fit is evaluated.
            return quadrature<high>(
                slot17_quadrature, R,
                high ? series(p.t12, slot17_high) - resonance(p, 22946239.0, 0.05042127)
                     : series(p.t12, slot17_low) + resonance(p, 60102571.0, 0.2761375));
        }
        // In this range R is the constant 1280390000 from central. The high value lies about 0.48%
        // above it and the low one about 0.46% below, so the two sides are not mirror images.
        return quadrature<high>(slot17_quadrature, R, high ? 1286520000.0 : 1274540000.0);
    }
};

// ---- Slot 18 -----------------------------------------------------------

template <>
struct Slot<18> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        const V te = t9_eff(p, 49.18);
        // te·sqrt(te) is Te^(3/2) without a general power, and p.tm32 turns it into (Te/T9)^(3/2).
        // If Te equalled T9, the bracket would be 1 - 0.261 = 0.739.
        return 168000000.0 * (1.0 - 0.261 * (te * sqrt_of(te)) * p.tm32) +
               resonance(p, 2540000000.0, 2.39);
    }
    static constexpr Deviation deviation{0.1, -0.1};
};

// ---- Slot 19 -----------------------------------------------------------

// clang-format off
// hi_dev by T9 interval, lo_dev = -hi_dev; none above T9 = 5.
constexpr std::array<Step, 20> slot19_steps = {{
    {0.1, false, 0.9},
    {0.15, true, 0.87},
    {0.25, true, 0.77},
    {0.35, true, 0.74},
    {0.45, true, 0.69},
    {0.55, true, 0.63},
    {0.65, true, 0.57},
    {0.75, true, 0.53},
    {0.85, true, 0.5},
    {0.95, true, 0.45},
    {1.25, true, 0.43},
    {1.75, true, 0.58},
    {2.25, true, 0.24},
    {2.75, true, 0.19},
    {3.25, true, 0.2},
    {3.75, true, 0.17},
    {4.25, true, 0.16},
    {4.75, true, 0.15},
    {5.0, true, 0.14},
    {std::numeric_limits<double>::infinity(), true, 0.0},
}};
// clang-format on
static_assert(bounds_increase(slot19_steps));

// Slot 19: T9 <= 10 exp(a0 + a1/T9 + a2·T9^(-1/3) + a3·T9^(1/3) + a4·T9
// + a5·T9^(5/3) + a6·ln T9); T9 > 10 zero; step table in both.
template <>
struct Slot<19> {
    static constexpr double threshold = 10.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 <= threshold,
            [&] {
                // The power T9^(-22.6197) enters as a multiple of ln T9, so the whole rate needs
                // one exponential. At T9 = 1 the logarithm is 0 and the exponent sums to 15.7925,
                // a rate of about 7.22e6.
                return exp(p, -17.8984 + 0.2711 * p.inv - 23.8918 * p.tm13 + 62.2135 * p.t13 -
                                  5.2888 * p.t9 + 0.3869 * p.t53 - 22.6197 * p.ln);
            },
            [] { return 0.0; });
    }
    template <bool high, class V>
    static double deviation(const PowersOf<V> &p, V) {
        // No threshold test is needed because the last row has an infinite bound, so a row exists
        // however large T9 is. At T9 = 3 the row ending at 3.25 applies, giving 0.2 for high and
        // -0.2 for low. Between 5 and 10 the rate is still nonzero but the deviation is 0.
        return step_table<high>(slot19_steps, p.t9);
    }
};

// ---- Slot 20 -----------------------------------------------------------

// clang-format off
// T9 < 4: S, S_H, S_L in powers of T9^(1/3)
constexpr std::array<double, 18> slot20_rate = {
    -6.194453277203594, 201.7432760051548, -2817.4051296076195,  // 0, 1/3, 2/3
    22171.926490994258, -109072.97636789024, 355668.0024142403,  // 1, 4/3, 5/3
    -812513.0306179419, 1379646.4841892694, -1781592.8451228556,  // 2, 7/3, 8/3
    1772252.0963024362, -1364133.4338787347, 810606.1958071451,  // 3, 10/3, 11/3
    -368351.0375876271, 125602.00856877993, -31095.323648099842,  // 4, 13/3, 14/3
    5275.48295368989, -548.4032679748573, 26.334040198363052};  // 5, 16/3, 17/3
// The high and low tables stop at T9^5, two terms before the central one. They must stay equal in
// length, since deviation selects between them in one conditional expression.
constexpr std::array<double, 16> slot20_high = {
    -2.6703059325264484, 103.19823960924714, -1597.1426434352331,  // 0, 1/3, 2/3
    13244.37219953217, -65649.67419229684, 206135.95747657356,  // 1, 4/3, 5/3
    -434602.9565597139, 663735.6949855759, -750238.7765562678,  // 2, 7/3, 8/3
    633398.9523744078, -398185.74145106773, 183727.33326277588,  // 3, 10/3, 11/3
    -60428.796285877674, 13409.7312116957, -1799.1783726456658,  // 4, 13/3, 14/3
    110.22914339351317};  // 5
constexpr std::array<double, 16> slot20_low = {
    -2.5097249605312286, 96.99233152266518, -1501.097203707621,  // 0, 1/3, 2/3
    12447.911377938311, -61701.779004447315, 193739.80829906635,  // 1, 4/3, 5/3
    -408467.7632418989, 623821.4226376609, -705122.5725742867,  // 2, 7/3, 8/3
    595309.003680159, -374240.5257062942, 172678.7440993883,  // 3, 10/3, 11/3
    -56794.86257556095, 12603.326355107645, -1690.983348297709,  // 4, 13/3, 14/3
    103.60042597400357};  // 5
// clang-format on
constexpr double slot20_gamow = 1.29042942;

// Slot 20: T9 < 4 gamow(1, 1.29042942)·series in T9^(1/3), ratio form with
// the full high and low fits; T9 >= 4 constant, +0.031000965378863876 and
// -0.031000965378863765.
template <>
struct Slot<20> {
    static constexpr double threshold = 4.0;
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The series cancels heavily: at T9 = 1, terms as large as 1.78 million add up to about
        // 1319.6, which exp(-1.29042942) reduces to about 363. Shortening the coefficients would
        // therefore change leading digits of the rate.
        return branch(
            p.t9 < threshold, [&] { return gamow_thirds(p, slot20_gamow, slot20_rate); },
            [] { return 2113.16; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold) {
            // Central, high and low share one exponent constant here, so a single factor g fits
            // whichever table is chosen.
            const V g = gamow(p, 1.0, slot20_gamow);
            return ratio_form(R, g * series(p.t13, high ? slot20_high : slot20_low));
        }
        // These equal 2178.67/2113.16 - 1 and 2047.65/2113.16 - 1, so they must be recomputed if
        // the constant in central changes. Their last digits differ, so neither is the exact
        // negative of the other.
        return high ? 0.031000965378863876 : -0.031000965378863765;
    }
};

// ---- Slots 21-22 -------------------------------------------------------

template <>
struct Slot<21> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        return gamow(p, 22000.0, 3.869) * poly_thirds(p, 0.108, 1.68, 1.26, 0.551, 1.06);
    }
    static constexpr Deviation deviation{0.2, -0.2};
};

// 1 - 0.252·T9 + 0.0519·T9² - 0.00292·T9³
constexpr std::array<double, 4> slot22_cubic = {1.0, -0.252, 0.0519, -0.00292};

template <>
struct Slot<22> {
    template <class V>
    static V central(const PowersOf<V> &p) {
        // The cubic corrects the gamow term and applies at all T9, with no threshold. At T9 = 1 it
        // is 1 - 0.252 + 0.0519 - 0.00292 = 0.79698.
        return gamow(p, 1250000.0, 8.415) * series(p.t9, slot22_cubic);
    }
    static constexpr Deviation deviation{0.21, -0.21};
};

// ---- Slot 23 -----------------------------------------------------------

// clang-format off
// T9 < 2.5: S, S_H, S_L in powers of T9^(1/3), each under its own gamow
constexpr std::array<double, 9> slot23_rate = {
    -74966212.0, 20533495.0, 3954749100.0,  // 0, 1/3, 2/3
    -19411561000.0, 37907358000.0, -34313768000.0,  // 1, 4/3, 5/3
    16262854000.0, -3996522800.0, 403338730.0};  // 2, 7/3, 8/3
// A table is meaningful only with its own B. At T9 = 1 this one sums to about 8.8e7 and the
// central one to 7.52e8, yet exp(-2.47110932) and exp(-4.62619323) bring them to about 7.44e6 and
// 7.36e6.
constexpr std::array<double, 9> slot23_high = {
    46794127.0, -418832160.0, 1342213400.0,  // 0, 1/3, 2/3
    -1507736300.0, -945973590.0, 3607324900.0,  // 1, 4/3, 5/3
    -2861038100.0, 940735670.0, -115471550.0};  // 2, 7/3, 8/3
constexpr std::array<double, 9> slot23_low = {
    -21541443.0, -459394930.0, 5520861500.0,  // 0, 1/3, 2/3
    -21453941000.0, 38266784000.0, -33068204000.0,  // 1, 4/3, 5/3
    15165239000.0, -3630097900.0, 358414190.0};  // 2, 7/3, 8/3
// clang-format on
constexpr Quadrature slot23_quadrature{1.2, 0.0931};

// Slot 23: T9 < 2.5 gamow(1, B)·series in T9^(1/3), B = 4.62619323 (high
// 2.47110932, low 4.53459377); T9 >= 2.5 constants; quadrature (1.2, 0.0931).
template <>
struct Slot<23> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold, [&] { return gamow_thirds(p, 4.62619323, slot23_rate); },
            [] { return 30510200.0; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        // The exponent differs between the fits, so the gamow factor cannot be shared as in slot
        // 20, and the chosen fit computes its own.
        if (p.t9 < threshold)
            return quadrature<high>(slot23_quadrature, R,
                                    high ? gamow_thirds(p, 2.47110932, slot23_high)
                                         : gamow_thirds(p, 4.53459377, slot23_low));
        return quadrature<high>(slot23_quadrature, R, high ? 30986300.0 : 30089500.0);
    }
};

// ---- Slot 24 -----------------------------------------------------------

// clang-format off
// T9 < 2.5: P, P_H, P_L in whole powers of T9, four to a line
constexpr std::array<double, 13> slot24_rate_p = {
    30014189.0, -183661190.0, 1768813800.0, -8477226100.0,  // 0-3
    20237351000.0, -19650068000.0, 794527620.0, 13132468000.0,  // 4-7
    -8209351000.0, -910992360.0, 2781407900.0, -1078529300.0,  // 8-11
    139933920.0};  // 12
constexpr std::array<double, 13> slot24_high_p = {
    -25145.507, 1078731.8, -15899728.0, 171826250.0,  // 0-3
    -831030780.0, 2124345100.0, -2872313000.0, 2010404300.0,  // 4-7
    -438595880.0, -352933900.0, 298155670.0, -88920729.0,  // 8-11
    9985091.5};  // 12
constexpr std::array<double, 13> slot24_low_p = {
    -14997.544, 665017.06, -10880148.0, 112998750.0,  // 0-3
    -530971510.0, 1328882700.0, -1765295200.0, 1219657800.0,  // 4-7
    -268716140.0, -201198020.0, 170323250.0, -50416533.0,  // 8-11
    5618818.2};  // 12
// T9 < 2.5: Q, Q_H, Q_L in powers of T9^(1/3)
constexpr std::array<double, 9> slot24_rate_q = {
    -89654123.0, 386916730.0, 497212690.0,  // 0, 1/3, 2/3
    -258515820.0, 26444808.0, -1294641.9,  // 1, 4/3, 5/3
    -26831252.0, -109410880.0, 99899564.0};  // 2, 7/3, 8/3
constexpr std::array<double, 9> slot24_high_q = {
    16425644.0, -119143650.0, 336593330.0,  // 0, 1/3, 2/3
    -768265700.0, 1823415800.0, -1996268300.0,  // 1, 4/3, 5/3
    1246181100.0, -549787410.0, 142144660.0};  // 2, 7/3, 8/3
constexpr std::array<double, 9> slot24_low_q = {
    -2997937.5, 5700657.0, 133078500.0,  // 0, 1/3, 2/3
    -781101370.0, 1733923000.0, -1828429600.0,  // 1, 4/3, 5/3
    1181618500.0, -503631580.0, 110261940.0};  // 2, 7/3, 8/3
// clang-format on
constexpr Quadrature slot24_quadrature{1.0, 0.08};

namespace {

// gamow(1, B1)·exp(-G·T9²)·P(T9) + gamow(1, B2)·Q(T9^(1/3))
template <class V>
inline V slot24_fit(const PowersOf<V> &p, double B1, double G, const std::array<double, 13> &P,
                    double B2, const std::array<double, 9> &Q) {
    // P and Q use different variables, T9 and T9^(1/3), and different exponents, so the terms need
    // separate exponentials. With the central G the damping at T9 = 2.5 is exp(-7.11), about
    // 0.0008, which holds down the high powers of P near the threshold.
    return gamow_damped(p, B1, G) * series(p.t9, P) + gamow_thirds(p, B2, Q);
}

}  // namespace

// Slot 24: T9 < 2.5 two gamow terms, one damped by exp(-G·T9²); T9 >= 2.5
// constants; quadrature (1, 0.08) in both.
template <>
struct Slot<24> {
    static constexpr double threshold = 2.5;
    template <class V>
    static V central(const PowersOf<V> &p) {
        return branch(
            p.t9 < threshold,
            [&] {
                // B1, G and B2 are all plain doubles, so exchanging them would compile without
                // complaint; only the two tables are told apart, by their lengths of 13 and 9.
                return slot24_fit(p, 8.6256687, 1.137519, slot24_rate_p, 7.73389632, slot24_rate_q);
            },
            [] { return 1618546.7; });
    }
    template <bool high, class V>
    BBN_INLINE static V deviation(const PowersOf<V> &p, V R) {
        if (p.t9 < threshold) {
            return quadrature<high>(
                slot24_quadrature, R,
                high ? slot24_fit(p, 5.5570697, 1.0418442, slot24_high_p, 6.34172901, slot24_high_q)
                     : slot24_fit(p, 5.2092464, 1.0068557, slot24_low_p, 5.35732631, slot24_low_q));
        }
        // The constants lie about 2.34% above and 2.39% below the central 1618546.7, which is the
        // R passed in for this range.
        return quadrature<high>(slot24_quadrature, R, high ? 1656422.6 : 1579895.1);
    }
};

// The bounds name the first and last slot specialised above. This must stay after all of them,
// because a specialisation has to be declared before the first use that would instantiate it.
BBN_SLOT_GROUP_PASSES(, 12, 24)

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
