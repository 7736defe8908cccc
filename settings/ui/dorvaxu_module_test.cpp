// DORVAXU.DLL loaded as the spooler and applications load it, on a test root
// with the package's files, the UI control core among them.
#include "host/interface_module.h"
#include "settings/user_paper_record.h"
#include "ui/dorvaxu_fixture.h"

#include <dx/paths.h>
#include <dx/spooler.h>
#include <dxtest/root.h>
#include <win/modules.h>
#include <win/resources.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace ds {
namespace {

using test::Dorvaxu;
using test::printerDevmode;

TEST_F(Dorvaxu, ExportsItsEntryPointsAndModuleInfo) {
    for (const char* name : {"DrvConvertDevMode", "DrvDeviceCapabilities", "DevQueryPrintEx", "DllMain", "ModuleInfo"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    using Info = const ModuleInfoRecord* (*)() noexcept;
    auto info = entry<Info>("ModuleInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(reinterpret_cast<FARPROC>(info), GetProcAddress(module, MAKEINTRESOURCEA(2000)));
    EXPECT_STREQ(info()->moduleLine, "Module: Printer interface DLL static library");
    EXPECT_NE(std::string(info()->versionLine).find("Mini Driver Libraries: ER 3.0.0.16"), std::string::npos);
    EXPECT_EQ(info()->data, nullptr);
}

// Every model's printer: the spooler keeps the driver's default DEVMODE,
// every kind of application DEVMODE converts, jobs are accepted, and every
// capability count matches the entries written. One case a model, so the
// twenty run side by side.
class DorvaxuEveryModel : public Dorvaxu, public ::testing::WithParamInterface<INT> {};

TEST_P(DorvaxuEveryModel, PrinterAnswers) {
    const INT model = GetParam();
    HANDLE printer = install(model);
    ASSERT_NE(printer, nullptr);
    const LPCWSTR name = kModelTable.rows[model].name;
    const std::vector<BYTE> kept = printerDevmode(printer);
    test::expectOwnDevmode(kept, model);
    EXPECT_EQ(kept, test::driverDefaults(entries, name));
    test::checkConversions(entries, name, model);
    test::checkJobQuery(entries, printer, kept);
    test::checkCapabilityCounts(entries, printer, name, nullptr);
    test::checkCapabilityCounts(entries, printer, name, reinterpret_cast<const DEVMODEW*>(kept.data()));
}

INSTANTIATE_TEST_SUITE_P(Models, DorvaxuEveryModel, ::testing::Range<INT>(0, static_cast<INT>(kModelCount)),
                         [](const ::testing::TestParamInfo<INT>& info) { return "Model" + std::to_string(info.param); });

TEST_F(Dorvaxu, TheSpoolersDeviceCapabilitiesReachesTheExport) {
    HANDLE printer = install(2);
    ASSERT_NE(printer, nullptr);
    const LPCWSTR name = kModelTable.rows[2].name;
    for (WORD index : {DC_PAPERS, DC_BINS, DC_COPIES, DC_FILEDEPENDENCIES, DC_PRINTERMEM}) {
        SCOPED_TRACE(index);
        const LONG count = entries.capabilities(printer, name, index, nullptr, nullptr);
        EXPECT_EQ(DeviceCapabilitiesW(name, u"FILE:", index, nullptr, nullptr), count);
    }
    EXPECT_EQ(DeviceCapabilitiesW(name, u"FILE:", DC_COPIES, nullptr, nullptr), 999);
    std::vector<WCHAR> files(10 * 64);
    ASSERT_EQ(DeviceCapabilitiesW(name, u"FILE:", DC_FILEDEPENDENCIES, files.data(), nullptr), 10);
    EXPECT_EQ(std::u16string(dx::wideView(files.data())), u"DORVAXL.DLL");
}

// Papers stored for one printer are offered by it, after the model's, and by
// no other printer of the model.
TEST_F(Dorvaxu, UserPapersOfEachPrinter) {
    HANDLE office = install(6);
    ASSERT_NE(office, nullptr);
    std::u16string other(kModelTable.rows[6].name);
    other += u" (lobby)";
    std::u16string driver(kModelTable.rows[6].name), port(u"FILE:"), processor(u"WinPrint"), datatype(u"RAW");
    PRINTER_INFO_2W p{};
    p.pPrinterName = other.data();
    p.pDriverName = driver.data();
    p.pPortName = port.data();
    p.pPrintProcessor = processor.data();
    p.pDatatype = datatype.data();
    HANDLE lobby = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(lobby, nullptr);
    printers.push_back(lobby);

    std::vector<BYTE> record(kUserPaperRecordSize, 0);
    const std::u16string ticket = u"Ticket";
    std::memcpy(record.data(), ticket.data(), ticket.size() * 2);
    storeAt<LONG>(record.data(), upm_layout::kPortrait, 900);
    storeAt<LONG>(record.data(), upm_layout::kPortrait + 4, 1800);
    std::u16string value = u"UserDefinedPaperMetrics";
    ASSERT_EQ(SetPrinterDataW(office, value.data(), REG_BINARY, record.data(), kUserPaperRecordSize), ERROR_SUCCESS);
    reload();

    const LPCWSTR name = kModelTable.rows[6].name;
    const LONG lobbyCount = entries.capabilities(lobby, other.c_str(), DC_PAPERS, nullptr, nullptr);
    const LONG count = entries.capabilities(office, name, DC_PAPERS, nullptr, nullptr);
    ASSERT_EQ(count, lobbyCount + 1);
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    ASSERT_EQ(entries.capabilities(office, name, DC_PAPERS, ids.data(), nullptr), count);
    EXPECT_EQ(ids.back(), 259);
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * 64);
    ASSERT_EQ(entries.capabilities(office, name, DC_PAPERNAMES, names.data(), nullptr), count);
    EXPECT_EQ(std::u16string(dx::wideView(names.data() + (count - 1) * 64)), ticket);
    std::vector<LONG> sizes(2 * static_cast<std::size_t>(count));
    ASSERT_EQ(entries.capabilities(office, name, DC_PAPERSIZE, sizes.data(), nullptr), count);
    EXPECT_EQ(sizes[sizes.size() - 2], (900 * 254 + 150) / 300);
    EXPECT_EQ(sizes.back(), (1800 * 254 + 150) / 300);
    test::checkCapabilityCounts(entries, office, name, nullptr);

    DEVMODEW app{};
    app.dmSpecVersion = DM_SPECVERSION;
    app.dmSize = sizeof app;
    app.dmFields = DM_PAPERSIZE;
    app.dmPaperSize = 259;
    const std::size_t size = printerDevmode(office).size();
    std::vector<BYTE> out = test::converted(entries, name, &app, size);
    EXPECT_EQ(test::publicOf(out).dmPaperSize, 259);
    EXPECT_EQ(std::u16string(dx::wideView(test::publicOf(out).dmFormName)), ticket);
    out = test::converted(entries, other.c_str(), &app, size);
    EXPECT_NE(test::publicOf(out).dmPaperSize, 259);
}

}  // namespace
}  // namespace ds
