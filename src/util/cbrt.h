// cbrt(x) for the rate code, in one scalar and one 4-lane form that give the
// same bits: both run the very same operations, the vector form on four
// lanes at once.
//
//   x = m·2^(3q + r),  m in [1, 2),  r in {0, 1, 2}
//   y0 = P(2m - 3)·2^(r/3) ≈ cbrt(m·2^r),  P of degree 5 (error 1.6e-6)
//   y = y0 + y0·(X - y0³)/(2·y0³ + X),  X = m·2^r   (one Halley step)
//   cbrt(x) = y·2^q
//
// The Halley step brings the error to about 1e-18 before rounding; the
// result is within 1 ulp.  Zero, negative, subnormal and non-finite x go to
// the C library's cbrt.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "util/exp.h"
#include "util/isa.h"

namespace bbn {
inline namespace BBN_ISA {

namespace cbrt_detail {

// cbrt(m) on [1, 2) as a polynomial in s = 2m - 3.
constexpr double poly[6] = {0x1.250be7f34aaa4p+0,  0x1.047d1b32229f5p-3, -0x1.ce51b43b8d068p-7,
                            0x1.55b69d6835855p-9, -0x1.50ad875dddd05p-11, 0x1.52bc637d1513fp-13};
constexpr double cbrt_of_power_of_two[3] = {1.0, 0x1.428a2f98d728bp+0, 0x1.965fea53d6e3dp+0};
constexpr double power_of_two[3] = {1.0, 2.0, 4.0};

// 43691·t >> 17 is t/3 for t < 2^16, so the low 32 bits of t suffice.
BBN_INLINE std::uint64_t times_43691(std::uint64_t t) { return t * 43691; }
#if defined(__AVX2__)
BBN_INLINE uvec4 times_43691(uvec4 t) {
    return (uvec4)_mm256_mul_epu32((__m256i)t, _mm256_set1_epi64x(43691));
}
#endif

// cbrt of a positive normal x; D is double or vec4, U the matching unsigned
// integers.
template <class D, class U>
BBN_INLINE D cbrt_core(D x) {
    using exp_detail::bits_of;
    using exp_detail::double_of;
    using exp_detail::lookup;
    const U u = bits_of(x);
    // biased - 1023 = 3q + r, through t = biased + 2046 = 3(q + 1023) + r
    const U t = (u >> 52) + 2046;
    const U third = times_43691(t) >> 17;
    const U r = t - 3 * third;
    const D m = double_of((u & 0x000fffffffffffffull) | (std::uint64_t{1023} << 52));
    const D s = 2.0 * m - 3.0;
    const D p =
        poly[0] + s * (poly[1] + s * (poly[2] + s * (poly[3] + s * (poly[4] + s * poly[5]))));
    const D y0 = p * lookup(cbrt_of_power_of_two, r);
    const D X = m * lookup(power_of_two, r);
    const D y03 = y0 * y0 * y0;
    const D y = y0 + y0 * (X - y03) / (2.0 * y03 + X);
    return y * double_of(third << 52);  // 2^q with q = third - 1023
}

}  // namespace cbrt_detail

BBN_INLINE double cbrt(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    const std::uint64_t biased = u >> 52;  // the sign bit makes negative x large
    if (biased - 1 >= 2046) return std::cbrt(x);
    return cbrt_detail::cbrt_core<double, std::uint64_t>(x);
}

#if defined(__AVX2__)
BBN_INLINE vec4 cbrt(vec4 x) {
    const uvec4 biased = exp_detail::bits_of(x) >> 52;
    const auto usual = (biased - 1) < 2046;
    vec4 y = cbrt_detail::cbrt_core<vec4, uvec4>(x);
    if (_mm256_movemask_pd((__m256d)usual) != 0xf) {
        for (int k = 0; k < 4; ++k) {
            if (!usual[k]) y[k] = std::cbrt(x[k]);
        }
    }
    return y;
}
#endif

}  // namespace BBN_ISA
}  // namespace bbn
