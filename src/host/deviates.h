// SPDX-License-Identifier: BSD-3-Clause
// The generator of the Monte Carlo deviates (draw_deviates, bbnrates/host.h):
// SplitMix64, one stream per draw started from mix(mix(seed) + index), and
// Box-Muller deviates from pairs of its uniforms, one deviate per pair.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/cos.h"
#include "math/log.h"

namespace bbn::deviates {

constexpr std::uint64_t increment = 0x9e3779b97f4a7c15u;
constexpr double two_pi = 6.283185307179586;
constexpr double unit_of_uniform = 1.0 / 9007199254740992.0;  // 2^-53

inline std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

struct Stream {
    std::uint64_t state;

    std::uint64_t next() {
        state += increment;
        return mix(state);
    }

    // In [0, 1): the top 53 bits of an output.
    double uniform() { return static_cast<double>(next() >> 11) * unit_of_uniform; }

    // sqrt(-2 ln(1 - u)) cos(2 pi v); 1 - u >= 2^-53 keeps it below 8.58.
    double gaussian() {
        const double radius_uniform = uniform();
        const double angle_uniform = uniform();
        return std::sqrt(-2.0 * bbn::log(1.0 - radius_uniform)) * bbn::cos(two_pi * angle_uniform);
    }
};

// The stream of draw `index` of `seed`.
inline Stream stream_of(std::uint64_t seed, std::uint64_t index) {
    return {mix(mix(seed) + index)};
}

}  // namespace bbn::deviates
