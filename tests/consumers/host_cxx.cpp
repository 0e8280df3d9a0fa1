// SPDX-License-Identifier: BSD-3-Clause
// A C++ host built against an installed bbnrates through the CMake package:
// the standard headers that declare ::time beside the library's, with the
// table's time left out by the library's headers (reached as bdf_time).
//
// usage: host_cxx STANDARD_HISTORY
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include <bbnrates.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STANDARD_HISTORY\n", argv[0]);
        return 2;
    }
    int failures = 0;
    auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
        }
    };

    // Four temperatures at once, each vector as rate_all fills it.
    const std::array<double, 4> T9 = {0.1, 1.0, 3.0, 10.0};
    std::vector<double> many(T9.size() * RATE_SLOTS, 0.0);
    rate_all_many(0, static_cast<int>(T9.size()), T9.data(), many.data());
    std::array<double, RATE_SLOTS> one{};
    rate_all(0, one.data(), 10.0);
    bool same = true;
    for (int s = 12; s < RATE_SLOTS; ++s) same = same && many[3 * RATE_SLOTS + s] == one[s];
    check(same, "rate_all_many gives rate_all's vector at T9 = 10");
    check(std::fabs(one[19] / 6.98e7 - 1.0) <= 1e-3, "slot 19 at T9 = 10");

    bdf_load_cosmo(argv[1]);
    const double t = bdf_time(0.08617333262);
    check(std::fabs(t / 168.1 - 1.0) <= 3e-4, "t = 168.1 s at T9 = 1");
    bdf_free_cosmo();

    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const std::time_t clock = std::time(nullptr);
    check(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count() - clock < 3600,
          "std::time is the C library's clock");

    if (failures) std::fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
