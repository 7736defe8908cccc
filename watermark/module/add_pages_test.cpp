// The module in HostObjects the settings core builds from a machine root
// with the package installed and the tests' UI control core in the core's
// place: every model binds it and carries its block, the add-pages entry
// hands its page to the core's entry 9 (recorded), the command entry runs
// its dialogs through entry 39, and the seeded INI file is listed among the
// printer's data files.
#include <controls/item_records.h>
#include <dx/messagebox.h>
#include <dxtest/root.h>
#include <settings/bytes.h>
#include <settings/host_cache.h>
#include <settings/host_services.h>
#include <settings/printer_data_store.h>
#include <settings/printer_settings.h>
#include <settings/services_table.h>
#include <settings/driver_module.h>
#include <settingstest/ui_core_test_record.h>
#include <watermark/watermark_module.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace wm {
namespace {

namespace fs = std::filesystem;

// Each test gets its own machine root and starts from model 2's HostObject. The helpers addPages
// and command call the module through the entry words of its ModuleFuncTable, the module calls
// back through the host's services table, and the tests' core writes the arguments into a record
// that the tests read afterwards. The INI file written on the way is read back with the profile
// functions. The order of calls matters: the module keeps the language of the last addPages, and a
// later command works with it.
constexpr char16_t kDriverDirectory[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
// A bare file name, which the profile functions look for in the Windows directory; the last test
// builds the full path from that.
constexpr char16_t kIni[] = u"KestoP.INI";

using Word = UINT_PTR;
using AddPagesFn = LONG (*)(const ds::HostObject*, void*, BYTE*) noexcept;
using CommandFn = LONG_PTR (*)(HWND, const ds::HostObject*, void*, DWORD, DWORD) noexcept;

std::u16string driverPath(const char16_t* file) { return std::u16string(kDriverDirectory) + file; }

class WatermarkHost : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        // The tests' core takes the real core's file name, and it must be in place before a
        // HostObject is built, because building one loads the core from this directory.
        fs::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dorvaxc.dll",
                      fs::copy_options::overwrite_existing);
        ds::setHostServices(nullptr);
        ds::setPrinterDataStore(nullptr);
        lang = LoadLibraryW(driverPath(u"DORVAXL.DLL").c_str());
        fixture = LoadLibraryW(driverPath(u"DXWMLANG.DLL").c_str());
        // The two libraries stand for the two modes: string 19058 reads as 0 in lang, so the
        // editor is a page, and as 1 in fixture, so it is a dialog.
        ASSERT_TRUE(lang && fixture);
        dsSetDriverModule(lang);
        host = dsHostObjectForModel(2);
        ASSERT_NE(host, nullptr);
        // Looked up, not loaded: the core must already be in the process through the host built
        // above. No reference is taken here, so TearDown has none to release.
        core = GetModuleHandleW(u"DORVAXC.DLL");
        ASSERT_NE(core, nullptr);
        // The reset comes before the tests count anything, since they compare addPagesCalls with
        // exact numbers.
        reinterpret_cast<ds::test::UiCoreResetFn>(GetProcAddress(core, "dxuiReset"))(TRUE);
        record = reinterpret_cast<ds::test::UiCoreRecordFn>(GetProcAddress(core, "dxuiSheetRecord"))();
        table = watermarkTable(*host);
        ASSERT_NE(table, nullptr);
        // A copy, so that calls which fill the settings leave the host's defaults as they are.
        working.assign(host->pDefaults, host->pDefaults + host->iSettingsSize);
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        // The hosts go first: they hold lang in hLangModule, and the module may be called until
        // they are gone, so the libraries are freed last.
        dsFreeAllHostObjects();
        dsSetDriverModule(nullptr);
        if (fixture) FreeLibrary(fixture);
        if (lang) FreeLibrary(lang);
    }

    // An entry may have no table, so the pointer is tested before the id is read. The answer is
    // null when no module has the id, and SetUp then fails.
    static const ds::ModuleFuncTable* watermarkTable(const ds::HostObject& h) {
        for (const ds::ModuleEntry& m : ds::hostModules(h))
            if (m.pFuncTable != nullptr && m.pFuncTable->iModuleId == kWatermarkModuleId) return m.pFuncTable;
        return nullptr;
    }
    // The entry takes its language from the host, so the library is swapped in for the one call.
    // Putting lang back means that a later command can find the fixture library only in what the
    // module kept itself.
    LONG addPages(HMODULE language) {
        host->hLangModule = language;
        const LONG answer = reinterpret_cast<AddPagesFn>(table->pfnAddPropertyPage)(host, &session, working.data());
        host->hLangModule = lang;
        return answer;
    }
    // The low half of word is the action (0 edit, 1 new, 2 remove), the high half the item number:
    // 0x00010002 removes item 1.
    LONG_PTR command(DWORD moduleId, DWORD word) {
        return reinterpret_cast<CommandFn>(table->pfnExecuteCommand)(owner, host, &session, moduleId, word);
    }
    std::u16string item(UINT n) {
        WCHAR v[256];
        const std::u16string key = u"Item" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        GetPrivateProfileStringW(host->pModelRow->name, key.c_str(), u"<none>", v, 256, kIni);
        return v;
    }

    // Declared first and so destroyed last: TearDown frees the libraries while the machine they
    // were loaded from still exists.
    dxtest::MachineRoot root;
    HMODULE lang = nullptr;
    HMODULE fixture = nullptr;
    HMODULE core = nullptr;
    ds::HostObject* host = nullptr;
    ds::test::UiCoreSheetRecord* record = nullptr;
    const ds::ModuleFuncTable* table = nullptr;
    std::vector<BYTE> working;
    int session = 0;
    // Just a value to recognise among the recorded arguments; no window has this handle.
    HWND owner = reinterpret_cast<HWND>(Word{0x1234});
};

// The layout behind PageDescription::helpPairs, which is untyped. The first pair is for the page
// or dialog itself, one pair for each item follows, and a control id of 0 ends the list.
struct HelpPair {
    LONG control, help;
};

TEST_F(WatermarkHost, EveryModelBindsTheModuleAndCarriesItsBlock) {
    HMODULE module = GetModuleHandleW(u"DORVAXWU.DLL");
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<ds::GetFuncTableFn>(GetProcAddress(module, "GetFuncTable"));
    const LONG image[7] = {0, 0, 1, 0, 0, 0, 0};
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        ds::HostObject* h = dsHostObjectForModel(model);
        ASSERT_NE(h, nullptr) << model;
        const ds::ModuleEntry* entry = nullptr;
        for (const ds::ModuleEntry& m : ds::hostModules(*h))
            if (m.pFuncTable != nullptr && m.pFuncTable->iModuleId == 6969) entry = &m;
        ASSERT_NE(entry, nullptr) << model;
        // The module has a single static table, so the pointers must be equal, not just the
        // contents.
        EXPECT_EQ(entry->pFuncTable, get()) << model;
        // The block fills the gap up to the printer block exactly: 0xb24 + 28 = 0xb40.
        EXPECT_EQ(entry->iDevmodeOffset, 0xb24u) << model;
        EXPECT_EQ(h->iPrinterBlockOffset, 0xb40u) << model;
        EXPECT_EQ(h->iSystemBlockOffset, 0x1074u) << model;
        EXPECT_EQ(h->iSettingsSize, 0x14ccu) << model;
        EXPECT_EQ(std::memcmp(h->pDefaults + 0xb24, image, sizeof image), 0) << model;
        // The public DEVMODEW takes 220 of the 0xb40 (2880) bytes, so 2660 are driver-extra, the
        // watermark block among them.
        EXPECT_EQ(ds::loadAt<WORD>(h->pDefaults, offsetof(DEVMODEW, dmDriverExtra)), 0xb40 - 220) << model << ": dmDriverExtra";
    }
    EXPECT_EQ(dsGetDevmodeSize(), 0xb40u) << "28 bytes more than the base part";
}

TEST_F(WatermarkHost, AddPagesHandsOnePageAndSeedsTheSection) {
    ASSERT_EQ(addPages(lang), 1);
    ASSERT_EQ(record->addPagesCalls, 1);
    const Word* a = record->addPagesArgs;
    // The module passes the HostObject as first argument, but the core receives the services
    // table: the host's slot replaces it on the way.
    EXPECT_EQ(a[0], reinterpret_cast<Word>(host->pServicesTable)) << "the services table first";
    EXPECT_EQ(a[1], reinterpret_cast<Word>(&session));
    EXPECT_EQ(a[3], 0u) << "keep-number flag";
    EXPECT_EQ(a[4], reinterpret_cast<Word>(GetModuleHandleW(u"DORVAXWU.DLL"))) << "the module's own instance";
    EXPECT_EQ(a[5], reinterpret_cast<Word>(lang)) << "the language library";
    EXPECT_NE(a[6], 0u) << "the page procedure";
    EXPECT_EQ(a[7] | a[8] | a[9], 0u);
    // The list is static in the module, so it can still be read after the call has returned.
    const auto* list = reinterpret_cast<const ds::PageList*>(a[2]);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->pageCount, 1u);
    const uic::PageDescription& page = list->pages[0];
    EXPECT_EQ(page.condition, nullptr);
    EXPECT_EQ(page.templateId, 19000);
    EXPECT_EQ(page.kindFlags, 3u);
    EXPECT_EQ(page.helpContextId, 19000);
    EXPECT_EQ(page.pageEventId, 0);
    EXPECT_EQ(page.openCounter, -1);
    EXPECT_EQ(page.itemCount, 33u);
    EXPECT_EQ(page.iconId, 19000);
    EXPECT_EQ(page.pageNumber, 0) << "string 19052";
    const uic::ItemDescription& first = page.items[0];
    EXPECT_EQ(first.typeId, 5);
    EXPECT_EQ(first.controlId, 19013);
    EXPECT_EQ(first.helpContextId, 19001);
    EXPECT_EQ(first.tipTextId, 19000);
    EXPECT_EQ(first.settingCode, 0);
    const auto* help = static_cast<const HelpPair*>(page.helpPairs);
    EXPECT_EQ(help[0].control, 19000);
    EXPECT_EQ(help[0].help, 19000);
    EXPECT_EQ(help[16].control, 19001);
    EXPECT_EQ(help[16].help, 19013);
    EXPECT_EQ(help[34].control, 0) << "33 pairs behind the first";
    // The first and the last of the five seeds are checked. The face and the text stand at the end
    // of a value.
    EXPECT_EQ(item(1), u"0,0,130,130,130,520,400,0,1,60,Arial,SECRETO") << "the section seeded";
    EXPECT_EQ(item(5), u"0,0,130,130,130,450,400,0,1,110,Times New Roman,COPIA");
    // Every item's help id is the one its help pair names.
    for (DWORD i = 0; i < page.itemCount; ++i) {
        const uic::ItemDescription& d = page.items[i];
        bool found = false;
        // Starts at 1 to skip the page's own pair.
        for (int k = 1; help[k].control != 0; ++k)
            if (help[k].control == d.controlId) found = help[k].help == d.helpContextId;
        EXPECT_TRUE(found) << d.controlId;
    }
}

// Seeding comes before the mode is looked at, so the answer 0 still leaves a written section. The
// fixture library brings one seed, hence no Item2.
TEST_F(WatermarkHost, ADialogLanguageSeedsButAddsNoPage) {
    EXPECT_EQ(addPages(fixture), 0);
    EXPECT_EQ(record->addPagesCalls, 0);
    EXPECT_EQ(item(1), u"0,0,0,0,0,0,400,0,1,50,Arial,FIXTURE") << "seeded from the fixture's strings";
    EXPECT_EQ(item(2), u"<none>");
}

struct CommandCase {
    const char* what;
    bool dialogLanguage;  // the last add-pages call named the fixture library
    DWORD moduleId;
    DWORD command;
    LONG_PTR answer;
    LONG dialogTemplate;  // 0: entry 39 not called
};

// The first case seeds the five watermarks of lang. The later calls with fixture find the section
// there and leave it, so the removal at the end meets SECRETO although the dialog language is in
// force.
TEST_F(WatermarkHost, TheCommandEntryByModuleIdLanguageAndCommand) {
    const CommandCase cases[] = {
        {"the page language", false, 6969, 0x00010000, 0, 0},
        {"the page language, new", false, 6969, 1, 0, 0},
        {"another module", true, 6968, 0x00010000, 0, 0},
        {"edit item 1", true, 6969, 0x00010000, 0, 19100},
        {"edit without an item", true, 6969, 0, 0, 0},
        {"new", true, 6969, 1, 0, 19200},
        {"new, any high word", true, 6969, 0x00020001, 0, 19200},
        {"remove without an item", true, 6969, 2, 0, 0},
        {"remove an item that is not there", true, 6969, 0x00070002, 0, 0},
        {"another command", true, 6969, 3, 0, 0},
    };
    for (const CommandCase& c : cases) {
        addPages(c.dialogLanguage ? fixture : lang);
        // The counter runs on through the cases, so each one looks at the difference.
        const LONG before = record->addOnDialogCalls;
        // The module returns the dialog's own result, and the tests' core answers 0; whether a
        // dialog ran shows in the counter alone.
        EXPECT_EQ(command(c.moduleId, c.command), c.answer) << c.what;
        EXPECT_EQ(record->addOnDialogCalls - before, c.dialogTemplate ? 1 : 0) << c.what;
        // The recorded arguments belong to this case only if a call was made; otherwise they would
        // be those of an earlier one.
        if (c.dialogTemplate && record->addOnDialogCalls > before) {
            const Word* a = record->addOnDialogArgs;
            EXPECT_EQ(a[0], reinterpret_cast<Word>(host->pServicesTable)) << c.what;
            EXPECT_EQ(a[1], reinterpret_cast<Word>(fixture)) << c.what << ": the language library";
            EXPECT_EQ(a[2], static_cast<Word>(c.dialogTemplate)) << c.what;
            EXPECT_EQ(a[3], reinterpret_cast<Word>(owner)) << c.what;
            EXPECT_NE(a[4], 0u) << c.what;
            const auto* page = reinterpret_cast<const uic::PageDescription*>(a[5]);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->templateId, c.dialogTemplate) << c.what;
            EXPECT_EQ(page->helpContextId, c.dialogTemplate) << c.what;
            EXPECT_EQ(page->kindFlags, 0u) << c.what;
            EXPECT_EQ(page->itemCount, 27u) << c.what;
            EXPECT_EQ(page->iconId, 0) << c.what;
            EXPECT_EQ(page->pageNumber, 0) << c.what;
            const auto* help = static_cast<const HelpPair*>(page->helpPairs);
            EXPECT_EQ(help[0].control, c.dialogTemplate);
            EXPECT_EQ(help[1].control, 19002) << "from the text on";
            EXPECT_EQ(help[27].control, 306);
            EXPECT_EQ(help[27].help, 19035);
            EXPECT_EQ(help[28].control, 0);
            EXPECT_EQ(page->items[26].controlId, 306);
            EXPECT_EQ(page->items[26].tipTextId, 19034);
        }
    }
    // Asking to remove item 7 of five ends before the question is put.
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
    // Removing the first of the five seeded watermarks, asked first (the
    // box needs an owner that is a window, or none).
    owner = nullptr;
    // The answer must be queued before the command, which shows the box and waits for it.
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(command(6969, 0x00010002), 1);
    EXPECT_EQ(item(1), u"0,0,130,130,130,540,700,0,1,60,Times New Roman,CONFIDENCIAL") << "renumbered";
    // The later items move up by one, so four remain without a gap and the last key disappears.
    EXPECT_EQ(item(5), u"<none>");
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(dx::shownMessageBoxes()[0].text, u"SECRETO");
    EXPECT_EQ(dx::shownMessageBoxes()[0].caption, u"Borrar") << "the fixture's string 19035";
}

TEST_F(WatermarkHost, ThePageNumberComesFromTheLanguage) {
    addPages(fixture);
    addPages(lang);
    ASSERT_EQ(record->addPagesCalls, 1);
    const auto* list = reinterpret_cast<const ds::PageList*>(record->addPagesArgs[2]);
    // This call adds no page, yet it changes the page seen through the old list pointer: the
    // number is written before the dialog mode ends the call.
    addPages(fixture);
    EXPECT_EQ(list->pages[0].pageNumber, 4) << "written into the static page at every call";
}

// Twenty printers installed with the package's files: DocumentPropertiesW
// sizes their DEVMODE as the settings core does, and the seeded INI file
// becomes a data file of the printer whose settings the sheet works on.
class WatermarkPrinters : public WatermarkHost {
protected:
    // The caller owns the handle and closes it.
    HANDLE install(INT model, const std::u16string& printerName) {
        return root.addPackagePrinter(ds::kModelTable.rows[model].name, printerName);
    }
};

TEST_F(WatermarkPrinters, EveryPrinterSizesItsDevmodeWithTheBlock) {
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        // One letter for each model, so the names stay distinct for up to 26 models.
        std::u16string name = u"Printer " + std::u16string(1, static_cast<char16_t>(u'A' + model));
        HANDLE printer = install(model, name);
        ASSERT_NE(printer, nullptr) << model << " " << GetLastError();
        // Mode 0 asks for the size in bytes and writes nothing.
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0),
                  static_cast<LONG>(dsGetDevmodeSize()))
            << model;
        // Sixteen bytes more than the DEVMODE needs, filled with 0xcc, so that a write past its
        // end shows.
        std::vector<BYTE> out(0xb40 + 16, 0xcc);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                      nullptr, DM_OUT_BUFFER),
                  IDOK);
        const LONG image[7] = {0, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(out.data() + 0xb24, image, sizeof image), 0) << model;
        EXPECT_EQ(out[0xb40], 0xcc) << model << ": nothing past the block";
        ClosePrinter(printer);
    }
}

TEST_F(WatermarkPrinters, TheSeededFileIsListedOnceAmongThePrintersDataFiles) {
    std::u16string name = u"Front Office";
    HANDLE printer = install(2, name);
    ASSERT_NE(printer, nullptr);
    ds::HostObject* h = dsGetHostObject(name.c_str(), nullptr, nullptr);
    // Model 2 gives the object the fixture already has, so the table and the helpers work for this
    // printer too.
    ASSERT_EQ(h, host);
    // Ties the host to this printer before the page is added; the seeded file is entered in its
    // data.
    ASSERT_TRUE(dsLoadPrinterSettings(h, printer, working.data()));
    ASSERT_EQ(addPages(lang), 1);
    WritePrivateProfileStringW(host->pModelRow->name, nullptr, nullptr, kIni);  // the section gone: seeded again
    ASSERT_EQ(addPages(lang), 1);
    EXPECT_EQ(item(5), u"0,0,130,130,130,450,400,0,1,110,Times New Roman,COPIA");
    WCHAR windows[261] = {};
    const UINT length = GetWindowsDirectoryW(windows, 261);
    std::u16string expected(windows, length);
    // A Windows directory that is a drive's root already ends in a backslash.
    if (expected.back() != u'\\') expected += u'\\';
    expected += kIni;
    WCHAR stored[261] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"TLVX_DataFile0"), &type, reinterpret_cast<BYTE*>(stored),
                              sizeof stored, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(stored), expected);
    // A second entry would get the next number, so its absence shows that seeding again did not
    // list the file twice.
    EXPECT_NE(GetPrinterDataW(printer, const_cast<LPWSTR>(u"TLVX_DataFile1"), &type, reinterpret_cast<BYTE*>(stored),
                              sizeof stored, &needed),
              static_cast<DWORD>(ERROR_SUCCESS))
        << "listed once";
    ClosePrinter(printer);
}

}  // namespace
}  // namespace wm
