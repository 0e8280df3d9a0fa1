// SPDX-License-Identifier: BSD-3-Clause
// The precise integration's own options at the ends of their ranges: a start
// from 1 to 1000 MeV and a step from 1e-4 to 0.1 in ln T are taken, a value
// just outside either range is refused with the one message.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "history.h"

namespace {

using namespace bbn::history;

struct Integration {
    double start_MeV, step;
    bool taken;
};

TEST(CheckOptions, PreciseIntegrationRangesIncludeTheirEnds) {
    const std::string refusal =
        "the precise integration wants a start from 1 to 1000 MeV and a step from 1e-4 to 0.1";
    const Integration cases[] = {
        {1.0, 1e-4, true},
        {1e3, 0.1, true},
        {std::nextafter(1.0, 0.0), 0.01, false},
        {std::nextafter(1e3, 2e3), 0.01, false},
        {20.0, std::nextafter(1e-4, 0.0), false},
        {20.0, std::nextafter(0.1, 1.0), false},
    };
    for (const Integration &c : cases) {
        Options options;
        options.neutrino_transfer = true;
        options.precise_start_MeV = c.start_MeV;
        options.precise_step = c.step;
        EXPECT_EQ(check_options(options), c.taken ? std::string() : refusal)
            << "start " << c.start_MeV << " MeV, step " << c.step;
    }
}

}  // namespace
