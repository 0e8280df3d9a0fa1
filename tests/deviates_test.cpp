// SPDX-License-Identifier: BSD-3-Clause
// The deviates of a Monte Carlo draw (draw_deviates): the generator, fixed
// draws of fixed seeds, and unit Gaussians without correlation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bbnrates.h"
#include "host/deviates.h"

namespace {

using Deviates = std::array<double, RATE_SLOTS>;

Deviates draw(std::uint64_t seed, std::uint64_t index) {
    Deviates q;
    q.fill(-99.0);
    EXPECT_EQ(draw_deviates(seed, index, q.data(), nullptr, 0), 0);
    return q;
}

// The published SplitMix64 sequence of the state 1234567, and the state a
// draw's stream starts from.
TEST(Deviates, GeneratorIsSplitMix64) {
    bbn::deviates::Stream stream{1234567};
    for (std::uint64_t want : {6457827717110365317u, 3203168211198807973u, 9817491932198370423u}) {
        EXPECT_EQ(stream.next(), want);
    }
    EXPECT_EQ(bbn::deviates::stream_of(2024, 0).state, 10475206250991968183u);
}

// Fixed numbers of fixed draws, the ones the tool and the Python package
// have always drawn, to the bit; the largest seed and index are draws too.
TEST(Deviates, FixedDrawsOfFixedSeeds) {
    struct DrawCase {
        std::uint64_t seed, index;
        int slot;
        double q;
    };
    const std::vector<DrawCase> cases = {
        {2024, 0, 0, 2.3886255984108016},     {2024, 0, 1, 0.48015604640037923},
        {2024, 0, 2, -0.96049862781507866},   {2024, 0, 3, -0.29192793240238962},
        {2024, 199, 0, -0.53730062719259297}, {2024, 199, 1, 1.5346473403324912},
        {0, 0, 0, -1.8839083333524405},       {0, 0, 100, 0.18799806618462711},
    };
    for (const DrawCase &c : cases) {
        EXPECT_EQ(draw(c.seed, c.index)[static_cast<std::size_t>(c.slot)], c.q)
            << "seed " << c.seed << ", draw " << c.index << ", slot " << c.slot;
    }
    const Deviates last = draw(UINT64_MAX, UINT64_MAX);
    for (double q : last) EXPECT_LT(std::fabs(q), 8.58);
    EXPECT_NE(last, draw(UINT64_MAX, UINT64_MAX - 1));
}

// Unit Gaussians: over 20000 draws x 101 deviates the mean, the variance
// and the share beyond 2 sigma (4.55 %) are within a few standard errors of
// their values; neighbouring draws and neighbouring slots are uncorrelated.
TEST(Deviates, UnitGaussiansWithoutCorrelation) {
    constexpr int draws = 20000;
    double sum = 0.0, squares = 0.0, beyond = 0.0, slot_pairs = 0.0, draw_pairs = 0.0;
    Deviates previous = draw(99, 0);
    for (int i = 1; i <= draws; ++i) {
        const Deviates q = draw(99, static_cast<std::uint64_t>(i));
        for (std::size_t s = 0; s < q.size(); ++s) {
            sum += q[s];
            squares += q[s] * q[s];
            beyond += std::fabs(q[s]) > 2.0 ? 1.0 : 0.0;
            draw_pairs += q[s] * previous[s];
            if (s > 0) slot_pairs += q[s] * q[s - 1];
        }
        previous = q;
    }
    const double n = draws * 101.0, standard_error = 1.0 / std::sqrt(n);
    EXPECT_NEAR(sum / n, 0.0, 5 * standard_error);
    EXPECT_NEAR(squares / n, 1.0, 5 * std::sqrt(2.0) * standard_error);
    EXPECT_NEAR(beyond / n, 0.0455, 5 * std::sqrt(0.0455 * 0.9545) * standard_error);
    EXPECT_NEAR(draw_pairs / n, 0.0, 5 * standard_error);
    EXPECT_NEAR(slot_pairs / (draws * 100.0), 0.0, 5 * standard_error);
}

}  // namespace
