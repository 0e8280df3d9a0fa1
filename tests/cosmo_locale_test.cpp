// SPDX-License-Identifier: BSD-3-Clause
// A table file is a data format: it reads the same under a host locale with
// a decimal comma as under the C locale, and the host's locale, process-wide
// or of its own thread, is the same after the load as before it.  The
// locale de_DE.UTF-8 is generated here when the system lacks it (localedef,
// from Debian's locales package, as root); where it cannot be, the tests
// skip and say why.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <locale.h>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "standard_history.h"

namespace {

constexpr const char *decimal_comma = "de_DE.UTF-8";

bool installed(const char *name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == nullptr) return false;
    freelocale(locale);
    return true;
}

// Empty when the locale can be used, else why it cannot.
std::string decimal_comma_unavailable() {
    static const std::string reason = [] {
        if (installed(decimal_comma)) return std::string();
        const int status = std::system("localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1");
        if (installed(decimal_comma)) return std::string();
        return std::string(decimal_comma) +
               " is not installed and localedef could not generate it"
               " (status " +
               std::to_string(status) + "; it needs root and the locales package)";
    }();
    return reason;
}

// The six columns of the loaded table.
std::vector<std::vector<double>> columns() {
    std::vector<std::vector<double>> table(6);
    for (int c = 0; c < 6; ++c) table[c].assign(cosmo_data[c], cosmo_data[c] + COSMO_ROWS);
    return table;
}

bool same_bits(const std::vector<std::vector<double>> &a,
               const std::vector<std::vector<double>> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size() ||
            std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

class DecimalCommaHost : public testing::Test {
  protected:
    void SetUp() override {
        const std::string reason = decimal_comma_unavailable();
        if (!reason.empty()) GTEST_SKIP() << reason;
        char message[512];
        ASSERT_EQ(
            load_cosmo_data_checked(bbn::test::standard_history.c_str(), message, sizeof message),
            0)
            << message;
        under_c = columns();
        free_cosmo_data();
    }
    void TearDown() override {
        free_cosmo_data();
        std::setlocale(LC_ALL, "C");
    }

    // The locale decides how the C library reads a number here.
    static double strtod_of_one_and_a_half() { return std::strtod("1.5", nullptr); }

    std::vector<std::vector<double>> under_c;
};

TEST_F(DecimalCommaHost, ProcessWideLocaleReadsTheBundledTableAsTheCLocaleDoes) {
    ASSERT_NE(std::setlocale(LC_ALL, decimal_comma), nullptr);
    ASSERT_EQ(strtod_of_one_and_a_half(), 1.0) << "the decimal comma is in force";

    char message[512] = "untouched";
    ASSERT_EQ(load_cosmo_data_checked(bbn::test::standard_history.c_str(), message, sizeof message),
              0)
        << message;
    EXPECT_STREQ(message, "");
    EXPECT_EQ(COSMO_ROWS, 1001);
    EXPECT_TRUE(same_bits(columns(), under_c));
    free_cosmo_data();
    load_cosmo_data(bbn::test::standard_history.c_str());
    EXPECT_TRUE(same_bits(columns(), under_c)) << "the fatal form";

    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), decimal_comma);
    EXPECT_EQ(strtod_of_one_and_a_half(), 1.0) << "the host's locale is back";
}

TEST_F(DecimalCommaHost, ThreadLocaleReadsTheBundledTableAndIsRestored) {
    const locale_t own = newlocale(LC_ALL_MASK, decimal_comma, static_cast<locale_t>(nullptr));
    ASSERT_NE(own, nullptr);
    const locale_t before = uselocale(own);
    ASSERT_EQ(strtod_of_one_and_a_half(), 1.0);

    char message[512] = "untouched";
    const int status =
        load_cosmo_data_checked(bbn::test::standard_history.c_str(), message, sizeof message);
    const locale_t after = uselocale(before);
    EXPECT_EQ(after, own) << "the thread keeps its own locale";
    freelocale(own);

    ASSERT_EQ(status, 0) << message;
    EXPECT_TRUE(same_bits(columns(), under_c));
    EXPECT_EQ(strtod_of_one_and_a_half(), 1.5) << "the process-wide C locale is untouched";
}

}  // namespace
