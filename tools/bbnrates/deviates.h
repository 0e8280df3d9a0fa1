// Unit-Gaussian deviates for Monte Carlo runs of the sampled rates, the same
// numbers as bbnrates.deviates in Python: a seeded run draws the same
// deviates in both, to the bit.
//
// Generator: SplitMix64.  One step adds the increment to the 64-bit state
// and returns the mixed state,
//
//   x <- x + 0x9e3779b97f4a7c15   (mod 2^64)
//   z  = mix(x)
//   mix(z): z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9
//           z = (z ^ (z >> 27)) * 0x94d049bb133111eb
//           z =  z ^ (z >> 31)                        (products mod 2^64)
//
// Draw `index` of `seed` has a stream of its own, started from the state
// mix(mix(seed) + index), so a draw depends on (seed, index) alone and any
// chunking of a run gives the same numbers.  In that stream:
//
//   uniform k   u_k = (z_k >> 11) * 2^-53, in [0, 1), z_k the k-th output
//   Gaussian k  g_k = sqrt(-2 log(1 - u_2k)) * cos(6.283185307179586 * u_2k+1)
//
// (Box-Muller, one Gaussian per pair of uniforms, with the C library's log,
// sqrt and cos, which Python's math module calls too).  |g| < 8.58 always:
// 1 - u is at least 2^-53.  The deviates of a draw are the Gaussians 0..100
// as a vector indexed like a rate vector: q[s] for rate slot s = 1..100, and
// q[0], where no rate lives, for the neutron lifetime.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "bbnrates/util.h"

namespace bbn::tool::deviates {

constexpr std::uint64_t increment = 0x9e3779b97f4a7c15u;
constexpr double two_pi = 6.283185307179586;
constexpr double unit_of_uniform = 1.0 / 9007199254740992.0;  // 2^-53

using Deviates = std::array<double, RATE_SLOTS>;

inline std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

struct Stream {
    std::uint64_t state;
};

inline std::uint64_t next(Stream &stream) {
    stream.state += increment;
    return mix(stream.state);
}

// The stream of draw `index` of `seed`.
inline Stream stream_of(std::uint64_t seed, std::uint64_t index) {
    return {mix(mix(seed) + index)};
}

inline double uniform(Stream &stream) {
    return static_cast<double>(next(stream) >> 11) * unit_of_uniform;
}

inline double gaussian(Stream &stream) {
    const double radius_uniform = uniform(stream);
    const double angle_uniform = uniform(stream);
    return std::sqrt(-2.0 * std::log(1.0 - radius_uniform)) * std::cos(two_pi * angle_uniform);
}

// q[0] (the neutron lifetime) and q[1..100] (the rate slots) of a draw.
inline Deviates draw(std::uint64_t seed, std::uint64_t index) {
    Stream stream = stream_of(seed, index);
    Deviates q{};
    for (double &deviate : q) deviate = gaussian(stream);
    return q;
}

}  // namespace bbn::tool::deviates
