// The settings upgrade of one printer: the stored printer-settings area
// carried into the current layout, over an in-memory printer-data store, and
// through the spooler when a driver is replaced.
#include "ui/upgrade.h"

#include "settingstest/fake_store.h"
#include "settings/printer_settings.h"
#include "ui/interface_test_host.h"
#include "storage/chunked_value.h"
#include <dxtest/root.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <numeric>

namespace ds {
namespace {

class Upgrade : public ::testing::Test {
protected:
    // A pattern unlike the defaults.
    static std::vector<BYTE> pattern(std::size_t size) {
        std::vector<BYTE> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
        return bytes;
    }
    std::vector<BYTE> defaults() const {
        const HostObject& h = const_cast<test::InterfaceHost&>(host).host();
        return std::vector<BYTE>(h.pDefaults + h.iPrinterBlockOffset, h.pDefaults + h.iSystemBlockOffset);
    }
    std::vector<BYTE> stored() {
        DWORD size = 0;
        if (!dsReadPrinterSettings(store.handle, &size, nullptr, 0)) return {};
        std::vector<BYTE> area(size);
        EXPECT_TRUE(dsReadPrinterSettings(store.handle, &size, area.data(), size));
        return area;
    }
    LONG upgrade(DWORD level = 1, LPCWSTR name = u"Office") {
        std::u16string printer = name, old = u"C:\\OLD";
        DRIVER_UPGRADE_INFO_1W info{printer.data(), old.data()};
        return dsUpgradePrinter(&host.host(), level, reinterpret_cast<const BYTE*>(&info));
    }

    test::FakeStore store;
    test::InterfaceHost host{2};
    const DWORD area = printerAreaSize(host.host());
};

TEST_F(Upgrade, TheInterfaceHalfsAreaIs0x534Bytes) { EXPECT_EQ(area, 0x534u); }

TEST_F(Upgrade, AnAreaOfTheCurrentSizeIsKeptAndWrittenBack) {
    const std::vector<BYTE> mine = pattern(area);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, mine.data(), area));
    EXPECT_EQ(upgrade(), 1);
    EXPECT_EQ(stored(), mine);
    EXPECT_EQ(store.openCount, 0);
}

TEST_F(Upgrade, AnOlderShorterAreaKeepsItsBytesAndGainsTheNewDefaults) {
    const std::vector<BYTE> older = pattern(1000);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, older.data(), 1000));
    EXPECT_EQ(upgrade(), 1);
    std::vector<BYTE> expected = defaults();
    std::copy(older.begin(), older.end(), expected.begin());
    EXPECT_EQ(stored(), expected);
}

TEST_F(Upgrade, ALongerAreaIsCutToTheCurrentSize) {
    const std::vector<BYTE> newer = pattern(area + 200);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, newer.data(), area + 200));
    EXPECT_EQ(upgrade(), 1);
    EXPECT_EQ(stored(), std::vector<BYTE>(newer.begin(), newer.begin() + area));
}

TEST_F(Upgrade, WithoutAStoredAreaTheDefaultsAreStored) {
    EXPECT_EQ(upgrade(), 1);
    EXPECT_EQ(stored(), defaults());
}

TEST_F(Upgrade, OversizedOrBrokenAreasAreRefusedAndTheDefaultsStored) {
    struct Case {
        const char* what;
        DWORD claimed;
        DWORD chunks;
    } cases[] = {
        {"10 MB", 10u * 1024 * 1024, 2},
        {"above 64 KiB", kMaxUpgradedArea + 1024, 65},
        {"a missing chunk", 3000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.values.clear();
        store.setDword(u"PrinterDataSize", c.claimed);
        for (DWORD i = 0; i < c.chunks; ++i) store.setBinary(chunkName(u"PrinterData", i), pattern(1024));
        EXPECT_EQ(upgrade(), 1);
        EXPECT_EQ(stored(), defaults());
    }
}

TEST_F(Upgrade, OtherLevelsAndMissingPrintersChangeNothing) {
    const std::vector<BYTE> older = pattern(1000);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, older.data(), 1000));
    const auto before = store.values;
    EXPECT_EQ(upgrade(2), 0);
    EXPECT_EQ(upgrade(0), 0);
    EXPECT_EQ(upgrade(1, u"Nowhere"), 1);
    EXPECT_EQ(dsUpgradePrinter(&host.host(), 1, nullptr), 1);
    EXPECT_EQ(dsUpgradePrinter(nullptr, 1, nullptr), 1);
    EXPECT_EQ(store.values.size(), before.size());
    EXPECT_EQ(stored(), older);
}

// ---- Through the spooler ------------------------------------------------------

constexpr char16_t kModel[] = u"NORVA VX-T710 PS";

BOOL addDriver() {
    std::u16string name(kModel), driver(u"DORVAXK.DLL"), config(u"DORVAXU.DLL"), data;
    DRIVER_INFO_3W d{3, name.data(), nullptr, driver.data(), data.data(), config.data(), nullptr, nullptr, nullptr, nullptr};
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d));
}

TEST(UpgradeThroughTheSpooler, ReplacingTheDriverKeepsAPrintersStoredArea) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    HANDLE printer = root.addPackagePrinter(kModel, kModel);
    ASSERT_NE(printer, nullptr) << GetLastError();
    std::vector<BYTE> older(1000);
    std::iota(older.begin(), older.end(), BYTE{1});
    ASSERT_TRUE(dsWritePrinterSettings(printer, older.data(), 1000));
    std::u16string hooksValue = u"SPLUserModePrinterDriver";
    DeletePrinterDataW(printer, hooksValue.data());

    ASSERT_TRUE(addDriver()) << GetLastError();  // the same driver again: every printer of it is upgraded
    DWORD size = 0;
    ASSERT_TRUE(dsReadPrinterSettings(printer, &size, nullptr, 0));
    EXPECT_EQ(size, 0x534u);
    std::vector<BYTE> upgraded(size);
    ASSERT_TRUE(dsReadPrinterSettings(printer, &size, upgraded.data(), size));
    EXPECT_TRUE(std::equal(older.begin(), older.end(), upgraded.begin()));
    // The output hooks' name is registered again after the upgrade.
    std::u16string value = u"SPLUserModePrinterDriver";
    DWORD type = 0;
    WCHAR hooks[32] = {};
    ASSERT_EQ(GetPrinterDataW(printer, value.data(), &type, reinterpret_cast<LPBYTE>(hooks), sizeof hooks, &size),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string_view(hooks), u"DORVAXS.DLL");
    ClosePrinter(printer);
}

}  // namespace
}  // namespace ds
