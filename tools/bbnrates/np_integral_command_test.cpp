// SPDX-License-Identifier: BSD-3-Clause
// np-integral --format: csv and json give the inputs beside the integral,
// every number exact; text stays the number alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bbnrates/rates.h"
#include "output.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

// Runs one request through the command in all three formats and compares the whole output with
// text built from a direct library call. A last case checks that an unknown format ends the
// process with status 2 and a message naming the choices.
TEST(NpIntegralCommand, Formats) {
    const std::vector<const char *> request = {"np-integral", "--process", "2",     "--T9",
                                               "3",           "--Tnu9",    "2.9",   "--points",
                                               "77",          "--offset",  "-0.125"};
    // The arguments repeat the strings of the request as doubles. The outputs match only if the
    // command reads 2.9 to the very same double and passes the arguments on in this order.
    const double want = rate_pn_enu(2, 77, 3.0, 2.9, -0.125);
    struct Case {
        const char *format;
        std::string out;
    };
    for (const Case &c :
         std::vector<Case>{{"text", format_number(want, 0) + "\n"},
                           {"csv", "process,T9,Tnu9,points,offset,integral\n2,3,2.9,77,-0.125," +
                                       format_number(want, 0) + "\n"},
                           {"json",
                            "[\n  {\"process\": 2, \"T9\": 3, \"Tnu9\": 2.9, \"points\": 77, "
                            "\"offset\": -0.125, \"integral\": " +
                                format_number(want, 0) + "}\n]\n"}}) {
        // Each case starts from a fresh copy, since --format may be given only once.
        std::vector<const char *> args = request;
        args.insert(args.end(), {"--format", c.format});
        const Outcome got = run(args);
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, c.out) << c.format;
    }
    // The other options are valid here, so the format is the only thing to complain about.
    EXPECT_EXIT(run_and_exit({"np-integral", "--process", "1", "--T9", "1", "--Tnu9", "1",
                              "--format", "yaml"}),
                testing::ExitedWithCode(2),
                testing::Eq("bbnrates np-integral: --format wants text, csv or json, not yaml\n" +
                            help_pointer("np-integral")));
}

}  // namespace
