// The machine root the end-to-end jobs print on: the package's files and
// printers installed into it, and the folder the printers' ports write to.
#pragma once

#include <dorvax/package_printers.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace dorvax::e2e {

// A fatal failure of the test when the printers cannot be installed; call
// it inside ASSERT_NO_FATAL_FAILURE so that the test stops there.
inline void installPackagePrinters(const dxtest::MachineRoot& root) {
    root.installPackageFiles();
    std::filesystem::create_directories(root.path() / "c/output");
    bool changed = false;
    std::string error;
    ASSERT_TRUE(installPrinters(changed, error)) << error;
}

}  // namespace dorvax::e2e
