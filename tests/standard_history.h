// SPDX-License-Identifier: BSD-3-Clause
// The bundled standard history, for the tests that run through a table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bbnrates/cosmo.h"

namespace bbn::test {

inline const std::string standard_history = BBNRATES_TEST_DATA "/../../data/standard_history.txt";

// Loads the standard history for each test and frees it after.
class StandardHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        char message[512];
        ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0)
            << message;
    }
    void TearDown() override { free_cosmo_data(); }
};

}  // namespace bbn::test
