// A machine root with the package and the test modules installed, and the
// record of the test modules' entry-point calls.
#pragma once

#include "dxtest/root.h"

#include "win/types.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dxmodules_test {

// (module, reason) in call order, since the last clearEntryCalls().
std::vector<std::pair<std::string, DWORD>> entryCalls();
void clearEntryCalls();

inline const std::u16string kDriverDir = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";
inline const std::u16string kTestModule = kDriverDir + u"\\DXTESTMOD.DLL";
inline const std::u16string kRefuseModule = kDriverDir + u"\\DXREFUSE.DLL";
inline const std::u16string kChildProgram = kDriverDir + u"\\DXCHILD.EXE";

class InstalledRoot : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        clearEntryCalls();
    }
    dxtest::MachineRoot root_;
};

}  // namespace dxmodules_test
