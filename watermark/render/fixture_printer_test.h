// The fixture driver (WMFIXDRV.DLL) installed as a printer on FILE: in a
// fresh machine root, for the tests that draw on its printer DC.
#pragma once

#include <dxtest/root.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace wmtest {

class FixturePrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        HANDLE added = root_.addPrinter(u"Watermark Fixture", {u"WMFIXDRV.DLL", u"WMFIXDRV.DLL", u"WMFIXDRV.DLL"}, printer_);
        ASSERT_NE(added, nullptr) << GetLastError();
        ClosePrinter(added);
    }

    // A DEVMODE naming the printer, its fields for the test to choose.
    DEVMODEW devmode() const {
        DEVMODEW dm{};
        std::memcpy(dm.dmDeviceName, printer_.c_str(), printer_.size() * sizeof(char16_t));
        dm.dmSpecVersion = 0x0401;
        dm.dmSize = sizeof dm;
        return dm;
    }

    dxtest::MachineRoot root_;
    std::u16string printer_ = u"NORVA Watermark Fixture";
};

}  // namespace wmtest
