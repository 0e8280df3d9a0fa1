// cbrt(x) for the rate code, in one scalar and one 4-lane form that give the
// same bits (the vector form runs the scalar one lane by lane).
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

#include "util/isa.h"

namespace bbn {
inline namespace BBN_ISA {

namespace cbrt_detail {

// cbrt(m) on [1, 2) as a polynomial in s = 2m - 3.
constexpr double poly[6] = {0x1.250be7f34aaa4p+0,  0x1.047d1b32229f5p-3, -0x1.ce51b43b8d068p-7,
                            0x1.55b69d6835855p-9, -0x1.50ad875dddd05p-11, 0x1.52bc637d1513fp-13};
constexpr double cbrt_of_power_of_two[3] = {1.0, 0x1.428a2f98d728bp+0, 0x1.965fea53d6e3dp+0};
constexpr double power_of_two[3] = {1.0, 2.0, 4.0};

}  // namespace cbrt_detail

BBN_INLINE double cbrt(double x) {
    using namespace cbrt_detail;
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    const std::uint64_t biased = u >> 52;  // the sign bit makes negative x large
    if (biased - 1 >= 2046) return std::cbrt(x);
    // biased - 1023 = 3q + r, through t = biased + 2046 = 3(q + 1023) + r
    const std::uint64_t t = biased + 2046;
    const std::uint64_t third = (t * 43691) >> 17;  // t/3, exact for t < 2^16
    const std::uint64_t r = t - 3 * third;
    const std::uint64_t mbits = (u & 0x000fffffffffffffull) | (std::uint64_t{1023} << 52);
    double m;
    std::memcpy(&m, &mbits, sizeof m);
    const double s = 2.0 * m - 3.0;
    const double p =
        poly[0] + s * (poly[1] + s * (poly[2] + s * (poly[3] + s * (poly[4] + s * poly[5]))));
    const double y0 = p * cbrt_of_power_of_two[r];
    const double X = m * power_of_two[r];
    const double y03 = y0 * y0 * y0;
    const double y = y0 + y0 * (X - y03) / (2.0 * y03 + X);
    const std::uint64_t scale_bits = third << 52;  // 2^q with q = third - 1023
    double scale;
    std::memcpy(&scale, &scale_bits, sizeof scale);
    return y * scale;
}

}  // namespace BBN_ISA
}  // namespace bbn
