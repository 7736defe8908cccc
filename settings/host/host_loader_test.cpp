// HostObjects built through the real module loader from a machine root, with
// the tests' UI control core installed under the core's file name and the
// optional add-on module absent; printer settings and printer-data integers
// through the real spooler, written by one process and read by another.
#include "host/data_files.h"
#include "host/interface_module.h"
#include "host/ui_command.h"
#include "settings/ui_func_table.h"
#include "settings/host_cache.h"
#include "settings/host_services.h"
#include "settings/services_slots.h"
#include "settings/services_table.h"

#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "settings/driver_module.h"
#include "settings/setting_codes.h"
#include <dx/handles.h>
#include <dxtest/child.h>
#include <dxtest/root.h>
#include "papers/user_papers.h"
#include "storage/chunked_value.h"
#include "settings/printer_data_store.h"
#include "settings/printer_settings.h"
#include <dx/text.h>
#include <win/files.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace ds {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kDriverDirectory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
constexpr const char16_t* kModelName = u"NORVA VX-T710 PS";  // model 2
constexpr const char16_t* kPrinter = u"Front Office";

// Each test gets its own machine root, and the HostObjects are built at the first call that asks
// for one, so a test can still change the driver directory after SetUp.
class HostLoader : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        // Goes after installPackageFiles and overwrites, so that this core wins over a file of
        // that name from the package.
        fs::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root_.driverDirectory() / "dorvaxc.dll",
                      fs::copy_options::overwrite_existing);
        fs::remove(root_.driverDirectory() / "dorvaxwu.dll");  // the optional watermark module is absent
        // Null brings back the real loader and the real spooler store, in case a test with fakes
        // ran earlier in the process.
        setHostServices(nullptr);
        setPrinterDataStore(nullptr);
        lang_ = LoadLibraryW((std::u16string(kDriverDirectory) + u"DORVAXL.DLL").c_str());
        ASSERT_NE(lang_, nullptr);
        dsSetDriverModule(lang_);  // stands for the DLL that links the settings core
    }
    void TearDown() override {
        // The HostObjects go while lang_ is still loaded, since they hold it as language and
        // driver module. The null test below matters because gtest runs TearDown even after a
        // fatal failure in SetUp.
        dsFreeAllHostObjects();
        dsUpmFreeAll();
        dsSetDriverModule(nullptr);
        if (lang_ != nullptr) FreeLibrary(lang_);
    }

    dxtest::MachineRoot root_;
    HMODULE lang_ = nullptr;
};

using Word = UINT_PTR;

// The slots hold untyped pointers, so the caller must spell out the entry's exact parameter list;
// a wrong Fn compiles all the same.
template <class Fn>
Fn slotAs(ServicesSlot slot) {
    return reinterpret_cast<Fn>(piGetServicesTable()->at(slot));
}

TEST_F(HostLoader, BuildsTheHostObjectWithTheLoadedCore) {
    HostObject* h = dsHostObjectForModel(2);
    ASSERT_NE(h, nullptr);
    // GetModuleHandleW takes no reference, so this lookup does not keep the core loaded, and the
    // null result at the end proves that the HostObjects held the last one.
    HMODULE core = GetModuleHandleW(u"DORVAXC.DLL");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(h->hControlsModule, core);
    auto byName = reinterpret_cast<GetUIFuncTableFn>(GetProcAddress(core, kGetUIFuncTable));
    auto byOrdinal = reinterpret_cast<GetUIFuncTableFn>(GetProcAddress(core, MAKEINTRESOURCEA(2)));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byOrdinal, byName);
    EXPECT_EQ(h->pUIFuncTable, byName());
    EXPECT_EQ(h->pServicesTable, piGetServicesTable());
    EXPECT_EQ(h->hLangModule, lang_);
    EXPECT_EQ(h->hDriverModule, lang_);
    EXPECT_EQ(h->iOSVersion, 0x501u);

    // The core's host slots carry the services table's entries, all nine.
    const auto* ui = static_cast<const UIFuncTable*>(h->pUIFuncTable);
    const DriverServicesTable* services = piGetServicesTable();
    EXPECT_EQ(ui->slots[0], reinterpret_cast<void*>(dsFetchSettings));
    EXPECT_EQ(ui->slots[1], reinterpret_cast<void*>(dsEvalRule));
    // The first two slots are compared with the functions themselves; these seven must be set in
    // the services table and copied unchanged, the null test ruling out two empty slots that
    // match.
    for (int i = 2; i <= 8; ++i) {
        EXPECT_NE(services->slots[i], nullptr) << i;
        EXPECT_EQ(ui->slots[i], services->slots[i]) << i;
    }

    // The watermark module is missing: its entry stays, without blocks.
    ASSERT_EQ(h->iModuleCount, 1u);
    const ModuleEntry& wm = hostModules(*h)[0];
    EXPECT_EQ(wm.hModule, nullptr);
    EXPECT_EQ(wm.pFuncTable, nullptr);
    EXPECT_EQ(wm.iStringId, 716u);
    // Each of the three is 0x1c, or 28 bytes, lower than in the HostCacheTest layout with a
    // watermark block: 0xb40 - 0x1c = 0xb24.
    EXPECT_EQ(h->iPrinterBlockOffset, 0xb24u);
    EXPECT_EQ(h->iSystemBlockOffset, 0x1058u);
    EXPECT_EQ(h->iSettingsSize, 0x14b0u);

    EXPECT_EQ(reinterpret_cast<void*>(h->pfnUiCommand), reinterpret_cast<void*>(dsUiCommand));
    EXPECT_EQ(reinterpret_cast<void*>(h->pfnReloadFromPrinter), reinterpret_cast<void*>(piReloadFromPrinter));
    EXPECT_NE(h->pfnPublicToPrivate, nullptr);
    EXPECT_EQ(dsHostObjectForModel(2), h);
    EXPECT_NE(dsHostObjectForModel(6), h);

    // TearDown frees again, so the call has to tolerate an empty cache.
    dsFreeAllHostObjects();
    EXPECT_EQ(GetModuleHandleW(u"DORVAXC.DLL"), nullptr) << "the core is released with the HostObjects";
}

TEST_F(HostLoader, WithoutTheCoreNoHostObjectIsBuilt) {
    // Removing the file here is early enough, because nothing has asked for a HostObject yet and
    // the core is not loaded.
    fs::remove(root_.driverDirectory() / "dorvaxc.dll");
    EXPECT_EQ(dsHostObjectForModel(2), nullptr);
    EXPECT_EQ(dsCreateTempHostObject(kModelName), nullptr);
}

TEST_F(HostLoader, TemporaryHostObjectsAreNotCached) {
    HostObject* temp = dsCreateTempHostObject(kModelName);
    ASSERT_NE(temp, nullptr);
    EXPECT_NE(dsHostObjectForModel(2), temp);
    EXPECT_EQ(dsCreateTempHostObject(u"NORVA NOSUCH PS"), nullptr);
    dsFreeTempHostObject(temp);
}

// The installed core encodes the arguments it receives in its result, so the expected numbers show
// which arguments arrived and in what order.
TEST_F(HostLoader, PassThroughsReachTheCore) {
    HostObject* h = dsHostObjectForModel(2);
    ASSERT_NE(h, nullptr);
    const Word services = reinterpret_cast<Word>(piGetServicesTable());
    auto pageSetting = slotAs<Word (*)(Word, const HostObject*, Word, Word)>(ServicesSlot::piGetPageSetting);
    // 0x822c is 33324, so the sum is 3000000 + 333240 + 1 = 3333241: each of the three numbers has
    // its own decimal places, and two swapped ones would change the result.
    EXPECT_EQ(pageSetting(3, h, 0x822c, 1), 3u * 1000000 + 0x822c * 10 + 1);
    auto addPages = slotAs<Word (*)(const HostObject*, Word, Word, Word, Word, Word, Word, Word, Word, Word)>(
        ServicesSlot::piAddPages);
    // The core's entry answers a LONG, widened with its sign.
    const Word expected = static_cast<Word>(static_cast<LONG_PTR>(static_cast<LONG>(services ^ 91u)));
    EXPECT_EQ(addPages(h, 1, 2, 3, 4, 5, 6, 7, 8, 9), expected) << "the table first, the last three dropped";
    auto data = slotAs<Word (*)(Word, const HostObject*, Word, Word, Word, Word)>(ServicesSlot::piCopyPageSettingData);
    // The 4 counts as 400 and the 5 as 50000, 50406 in all, which pins these two to their places.
    EXPECT_EQ(data(1, h, 2, 3, 4, 5), 1u + 2 + 3 + 400 + 50000);
    auto createPage = slotAs<Word (*)(const HostObject*, Word, Word, Word, Word)>(ServicesSlot::piCreateAddOnPage);
    EXPECT_EQ(createPage(h, 1, 2, 3, 4), services ^ 10u);
    auto destroy = slotAs<Word (*)(const HostObject*, Word)>(ServicesSlot::piDestroyAddOn);
    EXPECT_EQ(destroy(h, 41), 42u);
    auto theme = slotAs<Word (*)(Word, const HostObject*)>(ServicesSlot::piThemeAddOn);
    EXPECT_EQ(theme(9, h), 10u);
    auto runDialog = slotAs<Word (*)(const HostObject*, Word, Word, Word, Word, Word)>(ServicesSlot::piRunAddOnDialog);
    EXPECT_EQ(runDialog(h, 1, 2, 3, 4, 5), 0u) << "the core refuses a dialog whose template it lacks";
    // Without a host there is no core to reach, so the entry answers 0 instead of 42.
    EXPECT_EQ(destroy(nullptr, 41), 0u);
}

TEST_F(HostLoader, DevmodeSizeCountsOnlyTheModulesThatLoad) {
    // Equals iPrinterBlockOffset of a HostObject built in the same setup: the DEVMODE part ends
    // where the printer block begins.
    EXPECT_EQ(dsGetDevmodeSize(), 0xb24u);
    EXPECT_EQ(GetModuleHandleW(u"DORVAXWU.DLL"), nullptr);
}

TEST_F(HostLoader, EntryPointKeepsTheModuleAndFreesAtDetach) {
    // SetUp has already set lang_; clearing it first means that only the attach call can make the
    // check below pass.
    dsSetDriverModule(nullptr);
    EXPECT_TRUE(dsDllMain(lang_, 1, nullptr));  // DLL_PROCESS_ATTACH
    EXPECT_EQ(dsGetDriverModule(), lang_);
    ASSERT_NE(dsHostObjectForModel(2), nullptr);
    EXPECT_TRUE(dsDllMain(lang_, 2, nullptr));  // DLL_THREAD_ATTACH: nothing
    EXPECT_NE(GetModuleHandleW(u"DORVAXC.DLL"), nullptr);
    EXPECT_TRUE(dsDllMain(lang_, 0, nullptr));  // DLL_PROCESS_DETACH
    // The core is gone without a call to dsFreeAllHostObjects by the test, so the detach released
    // the cached HostObject.
    EXPECT_EQ(GetModuleHandleW(u"DORVAXC.DLL"), nullptr);
    const ModuleInfoRecord* info = dsModuleInfo();
    EXPECT_STREQ(info->moduleLine, "Module: Printer interface DLL static library");
    // rfind with position 0 is a prefix test; the line may go on after this text.
    EXPECT_EQ(std::string(info->versionLine).rfind("Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Mini Driver Libraries: ER 3.0.0.16", 0), 0u);
    EXPECT_EQ(info->data, nullptr);
}

// ---- Through the real spooler ----------------------------------------------

HANDLE openByName(const char16_t* name, ACCESS_MASK access) {
    std::u16string printerName(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE handle = nullptr;
    return OpenPrinterW(printerName.data(), &handle, &defaults) ? handle : nullptr;
}

// Byte i is i * 7 + seed modulo 256: seed 5 gives 5, 12, 19. As 7 is odd the sequence repeats only
// after 256 bytes, so shifted data is noticed.
std::vector<BYTE> pattern(DWORD size, BYTE seed) {
    std::vector<BYTE> bytes(size);
    for (DWORD i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + seed);
    return bytes;
}

// A printer area the stored checks take: the model defaults' with values
// the printer properties offer, told apart by seed.
std::vector<BYTE> validArea(const HostObject& h, BYTE seed) {
    const BYTE* from = h.pDefaults + h.iPrinterBlockOffset;
    std::vector<BYTE> area(from, from + printerAreaSize(h));
    // Seed 3 gives 3, 3 and 3; seed 11 gives 11 % 8 = 3, 11 % 4 = 3 and 11, so between those two
    // areas the timeout alone differs.
    storeAt<LONG>(area.data(), printerField("iPrinterMemory").offset, seed % 8);
    storeAt<LONG>(area.data(), printerField("iDrawerUnit").offset, seed % 4);
    storeAt<LONG>(area.data(), printerField("iJobTimeout").offset, seed);
    return area;
}

class HostSpooler : public HostLoader {
protected:
    void SetUp() override {
        HostLoader::SetUp();
        // The s suffix keeps the NULs inside the literal; without it the list would stop after the
        // first name. The string's own terminator supplies the second NUL that ends the list.
        const dxtest::DriverFiles files{u"DXSPLIF.DLL", u"DXSPLIF.DLL", u"NORVA.PPD", u"NORVA.HLP", u"DORVAXL.DLL\0DORVAXC.DLL\0"s};
        admin_ = root_.addPrinter(kModelName, files, kPrinter);
        ASSERT_NE(admin_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (admin_ != nullptr) ClosePrinter(admin_);
        HostLoader::TearDown();
    }
    void setText(const char16_t* name, const std::u16string& text) {
        // REG_SZ data is sized in bytes and includes the NUL: "1 2" takes (3 + 1) * 2 = 8.
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * 2);
        ASSERT_EQ(SetPrinterDataW(admin_, const_cast<LPWSTR>(name), REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())), bytes),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    HANDLE admin_ = nullptr;
};

TEST_F(HostSpooler, SettingsWrittenInOneProcessAreReadInAnother) {
    HostObject* h = dsGetHostObject(kPrinter, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->iModelIndex, 2);
    const DWORD area = printerAreaSize(*h);
    const std::vector<BYTE> fromChild = validArea(*h, 3);

    // The child opens its own handle, and its exit code names the step that failed: 1 for the
    // open, 2 for the write.
    EXPECT_EQ(dxtest::runInChild([&] {
                  HANDLE printer = openByName(kPrinter, PRINTER_ALL_ACCESS);
                  if (printer == nullptr) return 1;
                  const BOOL written = dsWritePrinterSettings(printer, fromChild.data(), area);
                  ClosePrinter(printer);
                  return written ? 0 : 2;
              }),
              0);

    HANDLE printer = openByName(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> settings(h->iSettingsSize);
    ASSERT_TRUE(dsLoadPrinterSettings(h, printer, settings.data()));
    EXPECT_EQ(std::memcmp(settings.data() + h->iPrinterBlockOffset, fromChild.data(), area), 0);
    // The loaded settings carry the caller's handle as a 32-bit slot in the system block, so that
    // slot goes stale with the ClosePrinter below.
    EXPECT_EQ(loadAt<DWORD>(settings.data(), h->iSystemBlockOffset + codeOffset(dsGetSettingCode(3113))),
              dx::handleToSlot(printer));
    ClosePrinter(printer);

    // And back: the parent writes, a child reads the whole area.
    const std::vector<BYTE> fromParent = validArea(*h, 11);
    ASSERT_TRUE(dsWritePrinterSettings(admin_, fromParent.data(), area));
    EXPECT_EQ(dxtest::runInChild([&] {
                  HANDLE p = openByName(kPrinter, PRINTER_ACCESS_USE);
                  if (p == nullptr) return 1;
                  DWORD size = 0;
                  std::vector<BYTE> read(area);
                  const BOOL ok = dsReadPrinterSettings(p, &size, read.data(), area);
                  ClosePrinter(p);
                  // The size reported must equal the area as well, so a shorter value fails with 2
                  // and not as a content mismatch.
                  if (!ok || size != area) return 2;
                  return read == fromParent ? 0 : 3;
              }),
              0);
}

TEST_F(HostSpooler, FetchedSettingsKeepNoClosedHandle) {
    HostObject* h = dsGetHostObject(kPrinter, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    const std::vector<BYTE> stored = pattern(printerAreaSize(*h), 5);
    ASSERT_TRUE(dsWritePrinterSettings(admin_, stored.data(), printerAreaSize(*h)));
    std::vector<BYTE> settings(h->iSettingsSize);
    // Only the printer name is passed, so the caller has no open handle for the settings to keep,
    // and the slot must read 0 afterwards.
    ASSERT_TRUE(dsFetchSettings(h, nullptr, settings.data(), kPrinter, nullptr));
    EXPECT_EQ(loadAt<DWORD>(settings.data(), h->iSystemBlockOffset + codeOffset(dsGetSettingCode(3113))), 0u);
}

TEST_F(HostSpooler, PrinterDataIntegersAreDecimalText) {
    EXPECT_EQ(piSetPrinterDataInt(kPrinter, u"Popup", 7), 1);
    DWORD type = 0, needed = 0;
    BYTE raw[16] = {};
    ASSERT_EQ(GetPrinterDataW(admin_, const_cast<LPWSTR>(u"Popup"), &type, raw, sizeof raw, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(needed, 4u) << "the digit and its NUL";
    EXPECT_EQ(piGetPrinterDataInt(kPrinter, u"Popup", 3), 7);

    // Reading skips characters that are no digits, so 4x2 is 42, but stops at a space, so "1 2" is
    // 1. A minus counts only in front: 7-1 is 71. The eight digits give the default, 99 here.
    const struct {
        std::u16string text;
        LONG expected;
    } cases[] = {{u"1 2", 1}, {u"4x2", 42}, {u"12345678", 99}, {u"-5", -5}, {u"", 0}, {u"7-1", 71}};
    for (const auto& c : cases) {
        setText(u"Popup", c.text);
        EXPECT_EQ(piGetPrinterDataInt(kPrinter, u"Popup", 99), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(piSetPrinterDataInt(kPrinter, u"Offset", -12), 1);
    EXPECT_EQ(piGetPrinterDataInt(kPrinter, u"Offset", 0), -12);
    EXPECT_EQ(piGetPrinterDataInt(kPrinter, u"Missing", 7), 7);
    // An unknown printer looks like a missing value when read and is reported, with 0, only when
    // written.
    EXPECT_EQ(piGetPrinterDataInt(u"No Such Printer", u"Popup", 7), 7);
    EXPECT_EQ(piSetPrinterDataInt(u"No Such Printer", u"Popup", 1), 0);
}

TEST_F(HostSpooler, ReloadTakesTheStoredDefaultsAndTheModelsSystemPart) {
    HostObject* h = dsGetHostObject(kPrinter, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    const DWORD code = dsGetSettingCode(3113);
    // The 0x5a filler makes bytes that the reload leaves alone stand out in the comparison with
    // the defaults.
    std::vector<BYTE> settings(h->iSettingsSize, 0x5a);
    HANDLE printer = openByName(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    storeAt<DWORD>(settings.data(), h->iSystemBlockOffset + codeOffset(code), dx::handleToSlot(printer));

    // Nothing stored: the model defaults, every part.
    piReloadFromPrinter(h, settings.data(), nullptr);
    EXPECT_EQ(std::memcmp(settings.data(), h->pDefaults, h->iSettingsSize), 0);

    // Stored defaults: their DEVMODE part and printer area, the model's system part.
    std::vector<BYTE> devmode(h->pDefaults, h->pDefaults + h->iPrinterBlockOffset);
    constexpr DWORD copies = devmodeCode("dmCopies");
    storeAt<WORD>(devmode.data(), codeOffset(copies), 9);
    std::vector<BYTE> area(h->pDefaults + h->iPrinterBlockOffset, h->pDefaults + h->iSystemBlockOffset);
    constexpr DWORD timeout = printerField("iJobTimeout").offset;
    storeAt<LONG>(area.data(), timeout, 77);
    const PrinterDataStore& store = *printerDataStore();
    ASSERT_TRUE(writeChunked(store, admin_, u"DefaultDSData", devmode.data(), static_cast<DWORD>(devmode.size())));
    ASSERT_TRUE(writeChunked(store, admin_, u"DefaultPSData", area.data(), static_cast<DWORD>(area.size())));
    // The first reload replaced the whole block, the handle in the system part included, so it has
    // to be stored again before the next reload can find the printer.
    storeAt<DWORD>(settings.data(), h->iSystemBlockOffset + codeOffset(code), dx::handleToSlot(printer));
    piReloadFromPrinter(h, settings.data(), nullptr);
    EXPECT_EQ(loadAt<WORD>(settings.data(), codeOffset(copies)), 9);
    EXPECT_EQ(loadAt<LONG>(settings.data(), h->iPrinterBlockOffset + timeout), 77);
    EXPECT_EQ(std::memcmp(settings.data() + h->iSystemBlockOffset, h->pDefaults + h->iSystemBlockOffset,
                          h->iSettingsSize - h->iSystemBlockOffset),
              0);
    EXPECT_EQ(piCanReloadPrinterSettings(h), 1);
    ClosePrinter(printer);

    // Without a printer handle in the settings nothing changes.
    std::vector<BYTE> untouched(h->iSettingsSize, 0x11);
    // The filler would read as the handle 0x11111111, so the slot is cleared explicitly.
    storeAt<DWORD>(untouched.data(), h->iSystemBlockOffset + codeOffset(code), 0);
    std::vector<BYTE> before = untouched;
    piReloadFromPrinter(h, untouched.data(), nullptr);
    EXPECT_EQ(untouched, before);
}

TEST_F(HostSpooler, DataFilesAreListedOnceEach) {
    // Starts at 5 so that the 0 below must have been written by the call.
    DWORD count = 5;
    ASSERT_TRUE(piGetDataFileCount(admin_, &count));
    EXPECT_EQ(count, 0u) << "no count stored counts as 0";
    WCHAR windows[261] = {};
    const UINT length = GetWindowsDirectoryW(windows, 261);
    ASSERT_GT(length, 0u);
    std::u16string expected(windows, length);
    // A Windows directory that is a drive root already ends in a backslash and must not get a
    // second one.
    if (expected.back() != u'\\') expected += u'\\';
    expected += u"KestoP.INI";

    HostObject* h = dsGetHostObject(kPrinter, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(h->pfnRegisterDataFile), reinterpret_cast<void*>(piRegisterDataFile));
    std::vector<BYTE> settings(h->iSettingsSize);
    ASSERT_TRUE(dsLoadPrinterSettings(h, admin_, settings.data()));  // hPrinter: the admin handle
    // No printer is passed: the entry takes it from the handle that dsLoadPrinterSettings left in
    // the settings. The relative name is completed with the Windows directory.
    EXPECT_TRUE(piRegisterDataFile(settings.data(), u"KestoP.INI"));
    ASSERT_TRUE(piGetDataFileCount(admin_, &count));
    EXPECT_EQ(count, 1u);
    WCHAR stored[261] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(admin_, const_cast<LPWSTR>(u"TLVX_DataFile0"), &type, reinterpret_cast<BYTE*>(stored),
                              sizeof stored, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(stored), expected);

    // The same file again, in another letter case: refused, nothing added.
    SetLastError(0);
    std::u16string upper = expected;
    for (char16_t& c : upper) c = dx::foldUpper(c);
    EXPECT_FALSE(piAddDataFile(admin_, upper.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), 1242u);
    // The relative name is completed before it is compared, so it meets the entry stored above
    // despite the other case.
    EXPECT_FALSE(piRegisterDataFile(settings.data(), u"kestop.ini"));
    // Absolute names stand as they are.
    EXPECT_TRUE(piRegisterDataFile(settings.data(), u"\\\\server\\share\\marks.ini"));
    EXPECT_TRUE(piRegisterDataFile(settings.data(), u"D:\\marks.ini"));
    ASSERT_TRUE(piGetDataFileCount(admin_, &count));
    EXPECT_EQ(count, 3u);
    // A null argument is answered with TRUE but adds nothing: the count goes from 3 to 4 at the
    // end through the 259-character name alone.
    EXPECT_TRUE(piRegisterDataFile(nullptr, u"x.ini"));
    EXPECT_TRUE(piRegisterDataFile(settings.data(), nullptr));
    EXPECT_FALSE(piAddDataFile(admin_, std::u16string(260, u'a').c_str(), nullptr)) << "longer than a path";
    // A relative name whose path would not fit is refused, not cut: cut, it
    // would name another file (here the one registered next).
    const size_t folder = expected.size() - std::u16string_view(u"KestoP.INI").size();
    SetLastError(0);
    // folder counts the directory with its backslash. With C:\WINDOWS\, 11 units, 249 letters make
    // 260 and are refused, while 248 make 259 and leave room for the NUL in 260.
    EXPECT_FALSE(piRegisterDataFile(settings.data(), std::u16string(260 - folder, u'b').c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(piRegisterDataFile(settings.data(), std::u16string(259 - folder, u'b').c_str())) << "259 fit";
    ASSERT_TRUE(piGetDataFileCount(admin_, &count));
    EXPECT_EQ(count, 4u);
    std::vector<BYTE> foreign(h->iSettingsSize);  // not a DEVMODE of this driver
    EXPECT_FALSE(piRegisterDataFile(foreign.data(), u"x.ini"));
}

}  // namespace
}  // namespace ds
