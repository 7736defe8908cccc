// What the spooler's tests share: a fresh machine root with the test
// interface DLL installed, its calls recorded, and a driver and printer of it.
#pragma once

#include "dx/paths.h"
#include "dx/spooler.h"
#include "dx/text.h"
#include "dxtest/root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spooltest {

struct InterfaceCall {
    std::string entry;
    std::u16string text;
    DWORD number;
};

// The calls the test interface DLL reported since the last clear.
std::vector<InterfaceCall>& interfaceCalls();
// Makes the named entry point fail while set.
void failEntry(const std::string& entry);

inline constexpr const char16_t* kDriver = u"Test Driver PS";
inline constexpr const char16_t* kPrinter = u"Test Printer";

class SpoolerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds the test driver with its interface DLL; answers AddPrinterDriverW.
    BOOL addDriver(const char16_t* name = kDriver, const char16_t* configFile = u"DXSPLIF.DLL");
    // Adds a printer of a driver on a port; answers its handle (null on failure).
    HANDLE addPrinter(const char16_t* name = kPrinter, const char16_t* driver = kDriver,
                      const char16_t* port = u"FILE:");
    HANDLE openPrinter(const char16_t* name, ACCESS_MASK access);
    // The test driver and kPrinter on the port C:\OUT\port.prn, its directory made.
    void addPortPrinter();

    dxtest::MachineRoot root;
};

std::vector<BYTE> bytesOf(const std::string& text);

}  // namespace spooltest
