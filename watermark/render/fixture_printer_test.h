// The fixture driver (WMFIXDRV.DLL) installed as a printer on FILE: in a
// fresh machine root, for the tests that draw on its printer DC.
#pragma once

#include <dx/spooler.h>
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
        std::u16string name = u"Watermark Fixture", driver = u"WMFIXDRV.DLL";
        DRIVER_INFO_3W info{3, name.data(), nullptr, driver.data(), driver.data(), driver.data(), nullptr, nullptr, nullptr, nullptr};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
        ASSERT_TRUE(dxAddLocalPortW(u"FILE:"));
        std::u16string port = u"FILE:", processor = u"WinPrint";
        PRINTER_INFO_2W printer{};
        printer.pPrinterName = printer_.data();
        printer.pDriverName = name.data();
        printer.pPortName = port.data();
        printer.pPrintProcessor = processor.data();
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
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
