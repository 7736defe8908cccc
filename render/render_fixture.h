// What the rendering host's tests share: a machine root with the package and
// its twenty printers installed, the tests' generator in place of
// DORVAXP.DLL, and the log that generator writes into.
#pragma once

#include "testgen/test_generator_link.h"

#include <dxtest/root.h>
#include <win/types.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rk_test {

std::vector<std::string> takeLog();
int count(const std::vector<std::string>& log, const std::string& line);

// The printer name of a model (the model's name).
std::u16string printerOf(int model);
// The first model index of each shared record A-G.
std::vector<int> oneModelPerRecord();

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies a built package file over an installed one (names as installed).
    void installAs(const std::string& built, const std::string& installed) const;
    dxtest::MachineRoot root_;
};

}  // namespace rk_test
