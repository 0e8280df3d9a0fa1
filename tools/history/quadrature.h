// SPDX-License-Identifier: BSD-3-Clause
// The 10-point Gauss-Legendre rule on equal panels, shared by the
// integrals of the thermal history.
#pragma once

#include <array>
#include <cstddef>

namespace bbn::history {

// Gauss-Legendre rule of 10 points on [-1, 1]: nodes +-x_k, weights w_k.
constexpr std::array<double, 5> gauss_nodes = {0.14887433898163121088, 0.43339539412924719080,
                                               0.67940956829902440623, 0.86506336668898451073,
                                               0.97390652851717172008};
constexpr std::array<double, 5> gauss_weights = {0.29552422471475287017, 0.26926671930999635509,
                                                 0.21908636251598204400, 0.14945134915058059315,
                                                 0.066671344308688137594};

// Calls visit(x, weight) at the points of the 10-point rule on `panels` equal
// panels of [a, b]: the sum of weight * f(x) is the integral of f.
template <class Visit>
void gauss_legendre(double a, double b, int panels, const Visit &visit) {
    const double half = 0.5 * (b - a) / panels;
    for (int j = 0; j < panels; ++j) {
        const double mid = a + (2 * j + 1) * half;
        for (std::size_t k = 0; k < gauss_nodes.size(); ++k) {
            const double dx = half * gauss_nodes[k];
            const double w = half * gauss_weights[k];
            visit(mid - dx, w);
            visit(mid + dx, w);
        }
    }
}

// The pair integrals run over v = sqrt((E - m)/T) in [0, pair_v_max]; the
// integrands fall as e^-v^2, so the rest is below 1e-16 of each integral.
constexpr double pair_v_max = 7.0;
constexpr int pair_panels = 14;

}  // namespace bbn::history
