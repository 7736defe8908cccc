// The module list items over a machine root: where a module file is found
// on each system, its version texts, the list box and combo box lines of
// types 41 and 42 on a sheet page, the identification lines while Ctrl and
// Shift are held, and the printer name and About title of types 43 and 44.
#include "items/module_lists_test.h"

#include <settings/services_slots.h>
#include <settingstest/test_host.h>

#include <win/modules.h>
#include <win/strings.h>

namespace uic::test {
namespace {

std::u16string located(LPCWSTR name) {
    WCHAR path[kModulePathLength] = {u'x'};
    locateModuleFile(name, path);
    return path;
}

TEST_F(ModuleListTest, ModuleFilesAreFoundWhereTheSystemLooks) {
    const std::u16string driver = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
    const std::u16string longName(250, u'a');
    const struct {
        DWORD major, minor, platform;
        LPCWSTR name;
        std::u16string path;
    } cases[] = {
        {5, 1, VER_PLATFORM_WIN32_NT, u"LISTEDA.DLL", driver + u"\\3\\LISTEDA.DLL"},
        {5, 0, VER_PLATFORM_WIN32_NT, u"LISTEDA.DLL", driver + u"\\3\\LISTEDA.DLL"},
        {6, 0, VER_PLATFORM_WIN32_NT, u"LISTEDA.DLL", u""},  // "3" only on NT 5
        {4, 0, VER_PLATFORM_WIN32_NT, u"LISTEDA.DLL", u""},
        {5, 1, VER_PLATFORM_WIN32_WINDOWS, u"LISTEDA.DLL", u""},
        {5, 1, VER_PLATFORM_WIN32_NT, u"LISTEDB.DLL", driver + u"\\2\\LISTEDB.DLL"},
        {6, 0, VER_PLATFORM_WIN32_NT, u"LISTEDB.DLL", driver + u"\\2\\LISTEDB.DLL"},
        {4, 0, VER_PLATFORM_WIN32_NT, u"LISTEDC.DLL", driver + u"\\LISTEDC.DLL"},
        {5, 1, VER_PLATFORM_WIN32_NT, u"LISTEDD.DLL", u"C:\\WINDOWS\\system32\\LISTEDD.DLL"},
        {5, 1, VER_PLATFORM_WIN32_NT, u"MISSING.DLL", u""},
        {5, 1, VER_PLATFORM_WIN32_NT, u"", u""},
        {5, 1, VER_PLATFORM_WIN32_NT, longName.c_str(), u""},  // too long to join: not found
    };
    for (const auto& c : cases) {
        dx::setWindowsVersion(c.major, c.minor, 0, u"", c.platform);
        EXPECT_EQ(located(c.name), c.path) << c.major << "." << c.minor;
    }
    EXPECT_EQ(located(nullptr), u"");
}

TEST_F(ModuleListTest, VersionTextsOfEachKindOfVersionResource) {
    const std::u16string driver = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
    const struct {
        std::u16string path, text;
    } cases[] = {
        {driver + u"\\3\\LISTEDA.DLL", u"2.1.0.7"},
        {driver + u"\\2\\LISTEDB.DLL", u"3.0 beta 2 (debug)"},
        {driver + u"\\LISTEDC.DLL", u"(not installed)"},  // no version data
        {u"C:\\WINDOWS\\system32\\LISTEDD.DLL", u""},    // no ProductVersion
        {driver + u"\\nothing.dll", u"(not installed)"},
    };
    for (const auto& c : cases) {
        WCHAR text[kVersionTextLength] = {u'x'};
        moduleVersionText(d(), c.path.c_str(), text);
        EXPECT_EQ(std::u16string(text), c.text) << std::string(c.path.begin(), c.path.end());
    }
}

class ModulePage : public ModuleListTest {
protected:
    void open() {
        items = {typed(41, 410), typed(42, 420), typed(43, 430), typed(44, 440)};
        real = std::make_unique<RealSheet>(*sheet, self, kModulesPage, items);
        ASSERT_NE(real->page(), nullptr);
        real->pump();
    }
    void TearDown() override {
        real.reset();
        ModuleListTest::TearDown();
    }
    HWND control(int id) const { return GetDlgItem(real->page(), id); }
    std::vector<ItemDescription> items;
    std::unique_ptr<RealSheet> real;
};

TEST_F(ModulePage, ListBoxAndComboBoxShowNameAndVersion) {
    open();
    EXPECT_EQ(lines(control(410)), versionLines(u"\t"));
    EXPECT_EQ(lines(control(420), true), versionLines(u"    "));
    WCHAR text[128] = {};
    GetWindowTextW(control(430), text, 128);
    EXPECT_EQ(std::u16string(text), u"NORVA Office 4500");
    GetWindowTextW(control(440), text, 128);
    EXPECT_EQ(std::u16string(text), u"About the NORVA Office 4500 driver");
    save(real->sheet(), "controls_module_lists.png");
    // A refresh fills the lists again, not twice.
    kItemTypeTable[41].refresh(real->page(), &items[0], real->data());
    EXPECT_EQ(lines(control(410)).size(), 5u);
}

// Ctrl and Shift held as the page first shows: the modules that may be
// loaded answer their identification lines; released, a refresh shows the
// versions again.
TEST_F(ModulePage, CtrlAndShiftListTheIdentificationLines) {
    holdKeys();
    open();
    EXPECT_EQ(lines(control(410)), identificationLines());
    EXPECT_EQ(lines(control(420), true), identificationLines());
    save(real->sheet(), "controls_module_lists_identification.png");
    releaseKeys();
    kItemTypeTable[41].refresh(real->page(), &items[0], real->data());
    EXPECT_EQ(lines(control(410)), versionLines(u"\t"));
}

TEST_F(ModulePage, AHostThatLoadsTheListGetsItsEvents) {
    sheet->host().answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_QUERYLOAD; };
    items = {typed(41, 410)};
    items[0].eventId = 9;
    real = std::make_unique<RealSheet>(*sheet, self, kModulesPage, items);
    real->pump();
    EXPECT_TRUE(lines(control(410)).empty());
    const auto codes = sheet->host().codesOf(9);
    EXPECT_NE(std::find(codes.begin(), codes.end(), IE_LOADVALUE), codes.end());
    EXPECT_EQ(kItemTypeTable[41].onLoadValue(control(410), &items[0], real->data(), 0), 1);
    EXPECT_EQ(lines(control(410)), versionLines(u"\t"));
}

// Type 44 titles its text control, or the page itself when its control is
// a frame, missing, or its id is -1.
TEST_F(ModulePage, TheAboutTitleGoesToItsTextOrThePage) {
    open();
    const struct {
        LONG controlId;
        bool onPage;
    } cases[] = {{440, false}, {450, true}, {-1, true}, {499, true}};
    for (const auto& c : cases) {
        SetWindowTextW(real->page(), u"Modules");
        SetWindowTextW(control(440), u"");
        const ItemDescription caption = typed(44, c.controlId);
        EXPECT_EQ(kItemTypeTable[44].update(real->page(), &caption, real->data(), 1), 0);
        EXPECT_EQ(kItemTypeTable[44].refresh(real->page(), &caption, real->data()), 1);
        WCHAR page[128] = {}, text[128] = {};
        GetWindowTextW(real->page(), page, 128);
        GetWindowTextW(control(440), text, 128);
        EXPECT_EQ(std::u16string(c.onPage ? page : text), u"About the NORVA Office 4500 driver") << c.controlId;
    }
    EXPECT_EQ(kItemTypeTable[41].update(real->page(), &items[0], real->data(), 1), 0);
    EXPECT_EQ(kItemTypeTable[42].update(real->page(), &items[1], real->data(), 1), 1);
    EXPECT_EQ(kItemTypeTable[43].update(real->page(), &items[2], real->data(), 1), 0);
}

// The package installed in the root, listed by the settings core's own
// slots for a model: each module the driver directory holds gives a line of
// its name, a tab and its product version (the language library names
// none of them yet, and only two of the package's files carry a version).
class InstalledPackage : public ModulePage {
protected:
    static inline const ds::HostObject* model = nullptr;
    static const ds::HostObject* modelHost(void*) noexcept { return model; }
    void SetUp() override {
        ModulePage::SetUp();
        root.installPackageFiles();
        host = std::make_unique<ds::test::TestHost>(0);
        model = &host->host();
        using ds::ServicesSlot;
        auto& table = sheet->sheet().services();
        auto put = [&](ServicesSlot s, auto fn) { table.slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn); };
        put(ServicesSlot::piGetHostObject, &modelHost);
        put(ServicesSlot::piGetModuleCount, &::piGetModuleCount);
        put(ServicesSlot::piGetModuleListIndex, &::piGetModuleListIndex);
        put(ServicesSlot::piGetModuleStringId, &::piGetModuleStringId);
        put(ServicesSlot::piGetModuleFileName, &::piGetModuleFileName);
        put(ServicesSlot::piIsListedModuleKind, &::piIsListedModuleKind);
        language = LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL", nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
    }
    void TearDown() override {
        ModulePage::TearDown();
        if (language) FreeLibrary(language);
        model = nullptr;
    }
    std::unique_ptr<ds::test::TestHost> host;
    HMODULE language = nullptr;
};

TEST_F(InstalledPackage, TheListShowsEachInstalledModuleWithItsVersion) {
    // The files the host lists that the driver directory holds.
    size_t present = 0;
    const LONG count = ::piGetModuleCount(model);
    ASSERT_GT(count, 5);
    for (LONG i = 0; i < count; ++i) {
        LPCWSTR name = ::piGetModuleFileName(model, ::piGetModuleListIndex(model, i));
        ASSERT_NE(name, nullptr) << i;
        std::string file;
        for (LPCWSTR c = name; *c; ++c) file.push_back(static_cast<char>(std::tolower(static_cast<int>(*c))));
        present += std::filesystem::exists(root.driverDirectory() / file) ? 1 : 0;
    }
    open();
    real->data()->resourceInstance = language;
    kItemTypeTable[41].refresh(real->page(), &items[0], real->data());
    const auto shown = lines(control(410));
    EXPECT_EQ(shown.size(), present);
    const auto at = [&](const std::u16string& line) { return std::find(shown.begin(), shown.end(), line); };
    EXPECT_NE(at(u"\t4.0.1.13"), shown.end());  // DORVAXL.DLL, listed first
    EXPECT_NE(at(u"\t1.9.0.2"), shown.end());   // DORVAXC.DLL
    EXPECT_LT(at(u"\t4.0.1.13"), at(u"\t1.9.0.2"));
    save(real->sheet(), "controls_module_lists_installed.png");
}

}  // namespace
}  // namespace uic::test
