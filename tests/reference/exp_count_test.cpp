// The count of exponentials the central fits evaluate, which the speed
// benchmarks take as their floor, is kept beside each formula by hand.  It
// may change only where a central formula changes branch: between two
// neighbouring branch temperatures of the reference list it is one number.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "rates/nuclear.h"
#include "reference/reference_table.h"

namespace {

double up(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }
double down(double x) { return std::nextafter(x, 0.0); }

TEST(ExpCount, ConstantBetweenBranchTemperatures) {
    const std::vector<bbn::test::ReferenceRow> rows = bbn::test::reference_rows("branches.txt");
    ASSERT_FALSE(rows.empty());
    std::vector<double> edges = {1e-4};
    for (const auto &row : rows) edges.push_back(row.number(0));
    edges.push_back(1e4);
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        // Two doubles clear of each end, whichever side a comparison puts
        // the threshold on, and points spread evenly in ln T9 between.
        const double lo = k == 0 ? edges[k] : up(up(edges[k]));
        const double hi = k + 2 == edges.size() ? edges[k + 1] : down(down(edges[k + 1]));
        const int count = bbn::nuclear::exp_count(lo);
        constexpr int steps = 24;
        for (int i = 1; i <= steps; ++i) {
            const double T9 = i == steps ? hi : lo * std::pow(hi / lo, double(i) / steps);
            EXPECT_EQ(bbn::nuclear::exp_count(T9), count)
                << "between " << edges[k] << " and " << edges[k + 1] << ", at T9 = " << T9;
        }
    }
}

}  // namespace
