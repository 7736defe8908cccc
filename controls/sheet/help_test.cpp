// Help of a sheet through HTML Help or WinHelp, the HHCTRL.OCX binding, and
// the HTML item's host library, in a machine root that holds the core.
#include "controls/html_help.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/sheet_overrides.h"
#include "controls/tracked_handles.h"

#include <controlstest/sheet_fixture.h>
#include <dx/help.h>
#include <dxtest/root.h>
#include <win/help.h>
#include <win/modules.h>
#include <win/process.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace uic {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDriverFolder[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

std::u16string inDriverFolder(const char16_t* name) { return std::u16string(kDriverFolder) + name; }

// The core's state as the loader leaves it for this program, the core
// module itself in the root's driver folder (its resources: string 743), and
// a sheet page whose PageData takes the help file name as text 700.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
        fs::copy_file(dxtest::packageBuildDirectory() / "DORVAXC.DLL", root.driverDirectory() / "dorvaxc.dll");
        core = LoadLibraryW(inDriverFolder(u"DORVAXC.DLL").c_str());
        ASSERT_NE(core, nullptr);
        page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        SetPropW(page, reinterpret_cast<LPCWSTR>(kPageDataProperty), sheet.data());
        sheet.data()->resourceInstance = core;
        dx::clearHelpRecords();
    }
    void TearDown() override {
        RemovePropW(page, reinterpret_cast<LPCWSTR>(kPageDataProperty));
        DestroyWindow(page);
        Module().instance = GetModuleHandleW(nullptr);
        uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
        if (core) FreeLibrary(core);
    }
    void installHtmlHelp() const {
        fs::copy_file(dxtest::libraryBuildDirectory() / "HHCTRL.OCX", root.path() / "c/windows/system32/hhctrl.ocx");
    }
    void installHtmlHost() const {
        fs::copy_file(dxtest::packageBuildDirectory() / "MERVANTH.DLL", root.driverDirectory() / "mervanth.dll");
    }
    LONG_PTR help(const char16_t* file, UINT command, ULONG_PTR data) {
        uiSetTextOverride(page, 700, file);
        return sheetHelp(sheet.data(), page, command, data);
    }

    dxtest::MachineRoot root;
    test::FixtureSheet sheet{64};
    HMODULE core = nullptr;
    HWND page = nullptr;
};

// Which call a request becomes: a ".chm" name (any case) through HtmlHelpW
// with its command mapped and the file in the resource module's folder;
// another name through WinHelpW from there; a command without an HTML Help
// form, or no help file, asks nothing.
TEST_F(Help, RoutingByNameAndCommand) {
    installHtmlHelp();
    DWORD pairs[] = {1001, 50001, 0, 0};
    const auto table = reinterpret_cast<ULONG_PTR>(pairs);
    struct Case {
        const char16_t* file;
        UINT command;
        ULONG_PTR data;
        bool asked, html;
        UINT becomes;
    } cases[] = {
        {u"x.CHM", HELP_CONTEXT, 4711, true, true, HH_HELP_CONTEXT},
        {u"x.chm", HELP_QUIT, 0, true, true, HH_CLOSE_ALL},
        {u"x.Chm", HELP_CONTENTS, 0, true, true, HH_DISPLAY_TOPIC},
        {u"x.chm", HELP_CONTEXTMENU, table, true, true, HH_TP_HELP_CONTEXTMENU},
        {u"x.chm", HELP_WM_HELP, table, true, true, HH_TP_HELP_WM_HELP},
        {u"x.chm", HELP_SETINDEX, 0, false, true, 0},
        {u"x.chm", HELP_KEY, 0, false, true, 0},
        {u"x.hlp", HELP_CONTEXT, 4711, true, false, HELP_CONTEXT},
        {u"x.chm.hlp", HELP_QUIT, 0, true, false, HELP_QUIT},
        {u"", HELP_CONTEXT, 4711, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)) + " " +
                     std::to_string(c.command));
        dx::clearHelpRecords();
        const LONG_PTR answer = help(c.file, c.command, c.data);
        const auto asked = dx::helpRecords();
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (!c.asked) {
            EXPECT_EQ(answer, 0);
            continue;
        }
        EXPECT_EQ(asked[0].html, c.html);
        EXPECT_EQ(asked[0].window, page);
        EXPECT_EQ(asked[0].file, inDriverFolder(c.file));
        EXPECT_EQ(asked[0].command, c.becomes);
        EXPECT_EQ(asked[0].data, c.data);
        if (c.data == table) {
            EXPECT_EQ(asked[0].pairs, (std::vector<DWORD>{1001, 50001}));
        }
    }
}

// A missing HHCTRL.OCX is looked for again at every request; once bound it
// is tracked, and the core's detach frees it and forgets the binding.
TEST_F(Help, HtmlHelpIsBoundOnNeedAndFreedAtUnload) {
    EXPECT_EQ(CallHtmlHelp(page, u"x.chm", HELP_CONTEXT, 1), 0);
    EXPECT_EQ(help(u"x.chm", HELP_CONTEXT, 2), 0);
    EXPECT_TRUE(dx::helpRecords().empty());
    EXPECT_EQ(GetModuleHandleW(u"HHCTRL.OCX"), nullptr);

    installHtmlHelp();
    help(u"x.chm", HELP_CONTEXT, 3);
    ASSERT_EQ(dx::helpRecords().size(), 1u);
    EXPECT_EQ(dx::helpRecords()[0].data, 3u);
    HMODULE bound = GetModuleHandleW(u"HHCTRL.OCX");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(UntrackHandle(kTrackedLibrary, bound, 0), 1) << "tracked as a library";
    EXPECT_EQ(TrackHandle(kTrackedLibrary, bound), 1);
    help(u"x.chm", HELP_QUIT, 0);
    EXPECT_EQ(dx::helpRecords().size(), 2u);

    uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"HHCTRL.OCX"), nullptr) << "freed with the tracked handles";
    ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
    dx::clearHelpRecords();
    EXPECT_EQ(CallHtmlHelp(page, u"x.chm", HELP_CONTEXT, 4), 0) << "bound again after the reload";
    EXPECT_EQ(dx::helpRecords().size(), 1u);
    EXPECT_NE(GetModuleHandleW(u"HHCTRL.OCX"), nullptr);
}

// The host library waits for its first use: the core's attach loads
// nothing; the first use loads string 743's file from the core's folder,
// with the missing-file box off during the load only; the detach frees it.
TEST_F(Help, HtmlHostLoadsOnFirstUseFromTheCoresFolder) {
    installHtmlHost();
    FreeLibrary(core);
    core = LoadLibraryW(inDriverFolder(u"DORVAXC.DLL").c_str());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr) << "nothing at attach";

    Module().instance = core;
    SetErrorMode(0);
    HMODULE host = LoadHtmlHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(SetErrorMode(0), 0u) << "the error mode is restored";
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(host, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path), inDriverFolder(u"MERVANTH.DLL"));
    EXPECT_EQ(LoadHtmlHost(), host) << "loaded once";
    FreeHtmlHost();
    EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr);

    LoadHtmlHost();
    Module().instance = GetModuleHandleW(nullptr);
    uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr) << "freed at detach";
    ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
}

// Without string 743 (a module without it as the core) or without the file,
// nothing is loaded: least of all the core's own path again.
TEST_F(Help, HtmlHostNeedsItsStringAndItsFile) {
    Module().instance = core;
    EXPECT_EQ(LoadHtmlHost(), nullptr) << "no file in the core's folder";
    Module().instance = GetModuleHandleW(nullptr);
    installHtmlHost();
    EXPECT_EQ(LoadHtmlHost(), nullptr) << "no string 743";
    EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr);
    Module().instance = core;
    EXPECT_NE(LoadHtmlHost(), nullptr);
}

}  // namespace
}  // namespace uic
