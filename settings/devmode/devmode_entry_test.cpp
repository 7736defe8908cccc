/*
 * Runs the DEVMODE entry points against a table of stub services, so no spooler or real printer is
 * needed. The stubs know one printer name and hand out the one host the fixture creates for model
 * 0. Loading the printer's settings leaves a mark in the buffer and raises a counter, which lets
 * the tests tell printer settings from driver defaults. The fixture binds the table before each
 * test and unbinds it afterwards.
 */
#include "devmode/devmode_entry.h"

#include "settingstest/devmode_test_support.h"
#include <win/errors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace ds {
namespace {

constexpr DWORD kConvert = 0x01, kConvert351 = 0x02, kDriverDefault = 0x04;

// The stub services dereference this pointer, so it must be set before an entry point looks up a
// known printer.
std::unique_ptr<test::DefaultsHost> gHost;
int gLoads = 0;

// The initialisers are positional: the lambdas must stay in the order in which DevmodeServices
// declares its members.
const DevmodeServices kServices{
    [](LPCWSTR name) noexcept -> const HostObject* {
        return std::u16string_view(name) == u"NORVA" ? &gHost->host() : nullptr;
    },
    [](HANDLE printer, const DEVMODEW*) noexcept -> const HostObject* { return printer ? &gHost->host() : nullptr; },
    [](const HostObject*) noexcept {},  // the test's host outlives every call
    [](LPCWSTR) noexcept -> DWORD { return 0xb40; },
    [](const HostObject* host, LPCWSTR, BYTE* settings) noexcept -> BOOL {
        ++gLoads;
        std::memcpy(settings, host->pDefaults, host->iSettingsSize);
        // The loaded settings differ from the model's defaults in this field alone: 1 means the
        // printer was loaded, 0 means the defaults were used.
        hostView(*host, settings).write32(devmodeCode("iMultiImage"), 1);
        return 1;
    },
    [](const HostObject*, LPCWSTR, BYTE*) noexcept -> BOOL { return 1; },  // no stored defaults: the model's stay
};

class DevmodeEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHost = std::make_unique<test::DefaultsHost>(0);
        setDevmodeServices(&kServices);
    }
    void TearDown() override {
        // The services are unbound before the host goes, so no entry point can reach a stub while
        // gHost is empty.
        setDevmodeServices(nullptr);
        gHost.reset();
    }
    // The 0xcc fill makes a write past the reported size visible.
    std::vector<BYTE> out = std::vector<BYTE>(0x1000, 0xcc);
    DEVMODEW* output() { return reinterpret_cast<DEVMODEW*>(out.data()); }
};

TEST_F(DevmodeEntryTest, SizeQuery) {
    LONG size = 0;
    SetLastError(0);
    // A null printer name is accepted here because a driver-default call with size 0 is answered
    // before the name is checked.
    EXPECT_EQ(DrvConvertDevMode(nullptr, nullptr, nullptr, &size, kDriverDefault), 0);
    EXPECT_EQ(size, 0xb40);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(DevmodeEntryTest, UnknownPrinterOrMode) {
    LONG size = 0xb40;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"other").data(), nullptr, output(), &size, kConvert), 0);
    EXPECT_EQ(DrvConvertDevMode(nullptr, nullptr, output(), &size, kConvert), 0);
    // 0x10 is none of the handled modes, so the call ends with 0 although the printer is known.
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, 0x10), 0);
}

TEST_F(DevmodeEntryTest, ConvertWholeDevmode) {
    LONG size = 0x1000;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kConvert), 1);
    EXPECT_EQ(size, 0xb40);
    EXPECT_EQ(output()->dmSize, 220);
    // The whole DEVMODE is 0xb40 = 2880 bytes, so 2880 - 220 = 2660 remain for the private part.
    EXPECT_EQ(output()->dmDriverExtra, 0xb40 - 220);
    EXPECT_EQ(out[0xb40], 0xcc);
    EXPECT_EQ(hostView(gHost->host(), out.data()).read32(devmodeCode("iMultiImage")), 1);
}

// An output too small for the private part gets the public part alone, and
// its header says so.
TEST_F(DevmodeEntryTest, SmallOutputGetsThePublicPartOnly) {
    // 300 lies between the public size of 220 and the full 2880, so the mode accepts it but the
    // private part does not fit.
    LONG size = 300;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kConvert), 1);
    EXPECT_EQ(size, 220);
    EXPECT_EQ(output()->dmSize, 220);
    EXPECT_EQ(output()->dmDriverExtra, 0);
    EXPECT_EQ(out[220], 0xcc);
}

TEST_F(DevmodeEntryTest, ModePreconditions) {
    // 100 is below the public size. The first call fails without changing size, so the second one
    // starts from 100 too and replaces it with the size needed.
    LONG size = 100;
    SetLastError(0);
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kConvert), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kConvert351), 0);
    EXPECT_EQ(size, 0xb40);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // 1000 would hold the public part, but the driver-default mode insists on the full size. The
    // failed call leaves 0xb40 in size, which is why the next one, with a null output, has room
    // enough and answers 1.
    size = 1000;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kDriverDefault), 0);
    EXPECT_EQ(size, 0xb40);
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, nullptr, &size, kDriverDefault), 1);
}

TEST_F(DevmodeEntryTest, DriverDefaultsDoNotLoadThePrinter) {
    LONG size = 0xb40;
    gLoads = 0;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), nullptr, output(), &size, kDriverDefault), 1);
    EXPECT_EQ(gLoads, 0);
    EXPECT_EQ(hostView(gHost->host(), out.data()).read32(devmodeCode("iMultiImage")), 0);
}

TEST_F(DevmodeEntryTest, ConvertMergesTheInput) {
    DEVMODEW in{};
    in.dmSpecVersion = 0x401;
    in.dmSize = sizeof in;
    // Only the flagged field is merged. The orientation then has to survive the mapping to the
    // private fields and back before it shows in the output.
    in.dmFields = DM_ORIENTATION;
    in.dmOrientation = 2;
    LONG size = 0xb40;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"NORVA").data(), &in, output(), &size, kConvert), 1);
    EXPECT_EQ(output()->dmOrientation, 2);
}

TEST_F(DevmodeEntryTest, DevQueryPrintEx) {
    // Each step supplies one more thing the query needs: a record, a DEVMODE, then a handle the
    // stub accepts.
    DEVQUERYPRINT_INFO info{};
    EXPECT_EQ(DevQueryPrintEx(nullptr), 0);
    EXPECT_EQ(DevQueryPrintEx(&info), 0);
    DEVMODEW dm{};
    info.pDevMode = &dm;
    EXPECT_EQ(DevQueryPrintEx(&info), 0);
    info.hPrinter = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(DevQueryPrintEx(&info), 1);
}

}  // namespace
}  // namespace ds
