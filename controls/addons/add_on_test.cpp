// Add-on pages and dialogs in a sheet the core builds for the host's
// property sheet: the fixture module ADDONFIX.DLL adds its page through the
// services' add-pages slot, asks for its blocks, writes its setting and runs
// its dialogs through the services as the watermark module does; the tests
// look at the blocks, the links, the routing, the settings and the windows.
#include "addons/testdata/add_on_fixture.h"

#include "controls/add_on_pages.h"
#include "controls/module_frame.h"
#include "controls/sheet_construction.h"
#include "controls/sheet_window.h"
#include "controls/tooltip.h"
#include "controls/tracked_handles.h"

#include <controlstest/sheet_fixture.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/services_slots.h>
#include <settings/ui_func_table.h>
#include <win/commctrl.h>
#include <win/compstui.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace uic::test {
namespace {

// Size in bytes of both the settings and the devmode the session reports.
constexpr DWORD kLength = 64;
// The core's own pages take indexes 0 to 3 in the sheet, which puts the module's page at index 4.
constexpr int kModelPages = 4;

// The session behind the services: the fixture's settings slots, then what
// the sheet construction asks.
struct AddOnSession : FixtureSession {
    // The list below points into this vector, so the pages are all added in SetUp before the core
    // asks for the list.
    std::vector<PageDescription> pages;
    ds::PageList list{};
    // Page handles the core has passed to comPropSheetSlot, in tab order; open() gives them to
    // PropertySheetW.
    std::vector<HPROPSHEETPAGE> handed;
    // The block of added page records, set through the services. close() gives it back.
    PageRecord* added = nullptr;
    LONG addedCount = 0;
    LONG rtl = 0;
    LONG result = -1;
    HMODULE program = nullptr;
};
// The pointer is taken as the FixtureSession base and then narrowed, so the session behind these
// slots must be an AddOnSession.
AddOnSession* of(void* s) { return static_cast<AddOnSession*>(static_cast<FixtureSession*>(s)); }

// Answers 1 for any rule and leaves the settings bytes alone.
LONG ruleSlot(const ds::HostObject*, const ds::RuleProgram*, BYTE*, BYTE*, INT) noexcept { return 1; }
LONG_PTR comPropSheetSlot(void* s, HANDLE, UINT function, LPARAM a, LPARAM) noexcept {
    // Adding a page is the one function with an effect here; the handle is only collected, and
    // other functions are just answered with 1.
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE) of(s)->handed.push_back(reinterpret_cast<HPROPSHEETPAGE>(a));
    return 1;
}
const ds::PageList* pageListSlot(void* s) noexcept {
    // Rebuilt at each call so that count and pointer follow the vector. The list lives in the
    // session because the caller gets its address.
    of(s)->list = ds::PageList{static_cast<DWORD>(of(s)->pages.size()), of(s)->pages.data(), 0, 0, 0, 0, 0};
    return &of(s)->list;
}
// Serves as both the language module and the driver module, so both are the test program.
HMODULE moduleSlot(void* s) noexcept { return of(s)->program; }
HANDLE comHandleSlot(void*) noexcept { return nullptr; }
// This slot and the three that follow are plain storage: what is stored through the set slots is
// read back through the get slots.
void* addedSlot(void* s) noexcept { return of(s)->added; }
LONG addedCountSlot(void* s) noexcept { return of(s)->addedCount; }
void setAddedSlot(void* s, void* p) noexcept { of(s)->added = static_cast<PageRecord*>(p); }
void setAddedCountSlot(void* s, LONG n) noexcept { of(s)->addedCount = n; }
LONG oneSlot(void*) noexcept { return 1; }
LONG rtlSlot(void* s) noexcept { return of(s)->rtl; }
LONG pageCountSlot(void* s) noexcept { return static_cast<LONG>(of(s)->handed.size()); }
// Nothing to store: pageCountSlot counts the collected handles instead.
void setPageCountSlot(void*, LONG) noexcept {}
void resultSlot(void* s, LONG value) noexcept { of(s)->result = value; }

// The pictures go beside the binary directory: with /x/bin, the name "dialog" gives
// /x/test-output/controls-addon-dialog.png. Without the variable they go to the temporary
// directory.
std::string picture(const std::string& name) {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return (dir / ("controls-addon-" + name + ".png")).string();
}

// Handles what is queued for this thread and returns once the queue is empty; it does not wait for
// more.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Clicks with real mouse input at a point 6 pixels from the left edge and halfway down, which on a
// check box falls on the box itself.
void click(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    const POINT at{r.left + 6, (r.top + r.bottom) / 2};
    for (DWORD flags : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        // Absolute input runs from 0 to 65535 over the screen, taken here as 1024 by 768. A pixel
        // is 64 units wide, and adding 32 aims at its middle: x = 100 gives 6432, which is 100.5
        // pixels. For y = 100 the sum is 8533 + 32 = 8565, about 100.4 pixels.
        in.mi.dx = at.x * 65536 / 1024 + 32;
        in.mi.dy = at.y * 65536 / 768 + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        SendInput(1, &in, sizeof(INPUT));
        // The button-down is handled before the button-up is sent.
        pump();
    }
}

// GlobalFlags needs the handle, and the mask keeps only the lock count of its answer. Without a
// PageData the count is 0.
UINT lockCount(const PageData* d) { return d ? GlobalFlags(GlobalHandle(d)) & GMEM_LOCKCOUNT : 0; }

// Each test starts with a loaded module, a session and a services table but no sheet; open() makes
// the sheet and close() ends it. A test may do both several times, and TearDown closes whatever is
// left.
class AddOnPages : public ::testing::Test {
protected:
    // The system directory holds COMPSTUI.DLL; the package folder the module.
    static void SetUpTestSuite() {
        root = new dxtest::MachineRoot();
        root->installPackageFiles();
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }
    // One root serves the whole suite, so files installed by one test are still there for the
    // next.
    static inline dxtest::MachineRoot* root = nullptr;

    void SetUp() override {
        // The core is linked into this program, so its DLL entry is called by hand; TearDown makes
        // the matching detach call.
        ASSERT_TRUE(uiDllEntry(self, DLL_PROCESS_ATTACH, nullptr));
        // The allocators are one static object for the whole process. Tests that replace one would
        // otherwise spoil those that follow.
        savedAllocators = AddOnAllocation();
        // The module stands in the driver folder, as the watermark module does.
        const auto installed = root->driverDirectory() / "addonfix.dll";
        // The copy is made once per root; later tests find the file in place.
        if (!std::filesystem::exists(installed))
            std::filesystem::copy_file(dxtest::packageBuildDirectory() / "ADDONFIX.DLL", installed);
        module = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ADDONFIX.DLL");
        ASSERT_NE(module, nullptr);
        // The log and the two functions come from the loaded module and can be used only until
        // TearDown frees it.
        log = reinterpret_cast<addonfix::LogFn>(GetProcAddress(module, "AddOnFixtureLog"))();
        addPages = reinterpret_cast<addonfix::AddPagesFn>(GetProcAddress(module, "AddOnFixtureAddPages"));
        runDialog = reinterpret_cast<addonfix::RunDialogFn>(GetProcAddress(module, "AddOnFixtureRunDialog"));
        ASSERT_TRUE(log && addPages && runDialog);

        working.assign(kLength, 0);
        defaults.assign(kLength, 0);
        // Gives 1, 4, 7 and so on up to 190 for byte 63. No value repeats, so a byte written to
        // the wrong place shows in a comparison.
        for (DWORD i = 0; i < kLength; ++i) working[i] = static_cast<BYTE>(i * 3 + 1);
        // Kept unchanged, because pressing OK writes the sheet's result into working.
        input = working;
        session.settingsSize = session.devmodeSize = kLength;
        session.working = working.data();
        session.defaults = defaults.data();
        session.document = 1;
        session.host = &host;
        session.program = self;
        // The model pages use the dialog templates 101 to 104 of this program.
        for (LONG id = 101; id < 101 + kModelPages; ++id) {
            PageDescription p{};
            p.templateId = id;
            p.helpContextId = -1;
            p.openCounter = -1;
            session.pages.push_back(p);
        }
        services = servicesFor();
        // The host object points at the member table, which therefore has to live as long as the
        // host object is in use.
        host.pServicesTable = &services;
        host.pUIFuncTable = UIFuncTable();
    }
    void TearDown() override {
        // Destroying the sheet sends WM_DESTROY to the module's page procedure, so the sheet must
        // go while the module is still loaded.
        close();
        AddOnAllocation() = savedAllocators;
        if (module) FreeLibrary(module);
        uiDllEntry(self, DLL_PROCESS_DETACH, nullptr);
    }

    // Starts from the fixture's table and replaces the slots that building a sheet and its add-ons
    // needs.
    ds::DriverServicesTable servicesFor() {
        using ds::ServicesSlot;
        ds::DriverServicesTable t = fixtureServices();
        // The cast drops the function's type, so the compiler does not check that a function has
        // the signature its slot is called with.
        auto put = [&t](ServicesSlot s, auto fn) { t.slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn); };
        put(ServicesSlot::dsEvalRule, &ruleSlot);
        put(ServicesSlot::piCallComPropSheet, &comPropSheetSlot);
        put(ServicesSlot::piGetPageList, &pageListSlot);
        put(ServicesSlot::piGetLanguageModule, &moduleSlot);
        put(ServicesSlot::piGetDriverModule, &moduleSlot);
        put(ServicesSlot::piGetComPropSheetHandle, &comHandleSlot);
        put(ServicesSlot::piGetAddedPages, &addedSlot);
        put(ServicesSlot::piGetAddedPageCount, &addedCountSlot);
        put(ServicesSlot::piSetAddedPages, &setAddedSlot);
        put(ServicesSlot::piSetAddedPageCount, &setAddedCountSlot);
        put(ServicesSlot::piHasComPropSheet, &oneSlot);
        put(ServicesSlot::piIsMirroringAllowed, &oneSlot);
        put(ServicesSlot::piIsRightToLeftLanguage, &rtlSlot);
        put(ServicesSlot::piGetSheetPageCount, &pageCountSlot);
        put(ServicesSlot::piSetSheetPageCount, &setPageCountSlot);
        put(ServicesSlot::piSetSheetResult, &resultSlot);
        // The interface DLL's own forwarding slots reach the core's entries.
        ds::installPassThroughSlots(t);
        return t;
    }

    // The module adds its page, the core builds the five pages for the
    // host, and the host shows them in a modeless sheet; the module's page
    // is made by selecting it.
    HWND open() {
        // The module's page must be added before the sheet is built, since building it is what
        // hands over the page handles.
        EXPECT_EQ(addPages(&host, &session), 1u);
        EXPECT_EQ(uiCreatePropertySheet(&services, &session), 1);
        // Four model pages and one added page are expected; with another number no sheet is opened
        // and the test's own assertion stops it.
        if (session.handed.size() != kModelPages + 1) return nullptr;
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // Modeless, so PropertySheetW returns the frame window at once and the test keeps control.
        header.dwFlags = PSH_MODELESS;
        header.pszCaption = u"Printing preferences";
        header.nPages = static_cast<UINT>(session.handed.size());
        header.phpage = session.handed.data();
        frame = reinterpret_cast<HWND>(PropertySheetW(&header));
        pump();
        SetActiveWindow(frame);
        // A property sheet creates a page window when the page is first shown, so selecting index
        // 4 is what brings WM_INITDIALOG to the module.
        SendMessageW(frame, PSM_SETCURSEL, kModelPages, 0);
        pump();
        page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
        return frame;
    }
    // Ends the sheet and forgets the added pages, as the host does after
    // its sheet.
    void close() {
        // The window may already be gone, and close() may run twice: once from a test and once
        // from TearDown.
        if (frame && IsWindow(frame)) DestroyWindow(frame);
        frame = page = nullptr;
        pump();
        session.handed.clear();
        if (session.added) {
            // The session holds the locked pointer, while unlocking, untracking and freeing need
            // the handle. The tracking entry is removed before the handle becomes invalid.
            HGLOBAL block = GlobalHandle(session.added);
            GlobalUnlock(block);
            UntrackHandle(kTrackedGlobalMemory, block, 0);
            GlobalFree(block);
        }
        // Forgetting the records lets the next open() start with no added page and makes a second
        // close() harmless.
        session.added = nullptr;
        session.addedCount = 0;
    }
    // The sheet's PageData, read from the property on the frame; null while no sheet is open.
    PageData* data() const {
        return frame ? static_cast<PageData*>(GetPropW(frame, reinterpret_cast<LPCWSTR>(kPageDataProperty))) : nullptr;
    }
    // Null when the page has no link, which the allocation tests rely on.
    AddOnPageLink* link() const {
        return page ? static_cast<AddOnPageLink*>(GetPropW(page, reinterpret_cast<LPCWSTR>(kAddOnPageProperty))) : nullptr;
    }
    AddOnWord part() const { return reinterpret_cast<AddOnWord>(log->part); }
    // Has no null check: the module must have got its block, so call it only after open() has
    // succeeded with working allocators.
    PageData* header() const { return &addOnBlockOf(log->part)->header; }
    // A slot of the services as a module calls it: the HostObject first.
    template <class... Args>
    AddOnWord slot(ds::ServicesSlot s, Args... args) {
        // The call's signature is built from the argument types, so arguments must be passed as
        // AddOnWord: a plain 1 would make an int parameter, hence AddOnWord{1} in the tests.
        auto fn = reinterpret_cast<AddOnWord (*)(const ds::HostObject*, Args...)>(services.at(s));
        return fn(&host, args...);
    }
    template <class... Args>
    AddOnWord windowSlot(ds::ServicesSlot s, HWND w, Args... args) {
        // These slots take the window first and the HostObject second, the other way round from
        // slot().
        auto fn = reinterpret_cast<AddOnWord (*)(AddOnWord, const ds::HostObject*, Args...)>(services.at(s));
        return fn(reinterpret_cast<AddOnWord>(w), &host, args...);
    }

    // The test program itself, which stands in for the core's module and holds the model pages'
    // templates.
    HINSTANCE self = GetModuleHandleW(nullptr);
    HMODULE module = nullptr;
    addonfix::Log* log = nullptr;
    addonfix::AddPagesFn addPages = nullptr;
    addonfix::RunDialogFn runDialog = nullptr;
    std::vector<BYTE> working, defaults, input;
    AddOnSession session;
    ds::HostObject host{};
    ds::DriverServicesTable services{};
    AddOnAllocators savedAllocators{};
    HWND frame = nullptr, page = nullptr;
};

// --- Blocks -------------------------------------------------------------------

TEST_F(AddOnPages, TheModulesBlockHasItsZeroedPartAfterTheHostObject) {
    // The module asks for its block while its page is initialised, so opening the sheet is enough
    // to have one.
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(log->part, nullptr);
    const auto* bytes = static_cast<const BYTE*>(log->part);
    // The part is expected on an 8-byte boundary, as a module may keep 8-byte values in it.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(bytes) % 8, 0u);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + addonfix::kPartSize), std::vector<BYTE>(addonfix::kPartSize, 0));
    const void* before = nullptr;
    // The pointer-sized word just before the part holds the HostObject, where a module can reach
    // it from its part.
    std::memcpy(&before, bytes - sizeof(void*), sizeof before);
    EXPECT_EQ(before, &host);
    // The header a PageData has, with no settings behind it.
    const PageData* h = header();
    EXPECT_EQ(h->tag, kPageDataTag);
    // The module's block carries no settings; they are reached through the owner's sheet.
    EXPECT_EQ(h->settingsLength, 0u);
    EXPECT_EQ(h->session, &session);
    EXPECT_EQ(h->currentWindow, page);
    EXPECT_EQ(h->owner, frame);
    EXPECT_EQ(h->moduleInstance, module);
    EXPECT_EQ(h->resourceInstance, module);
    EXPECT_EQ(h->services, &services);
    EXPECT_NE(h->tooltip, nullptr);
    EXPECT_EQ(GetWindow(h->tooltip, GW_OWNER), frame);  // a child's owner is its top-level window
    // Face and size were read from the page's dialog template when the block was finished.
    EXPECT_EQ(std::u16string(h->fontFace), u"MS Shell Dlg");
    EXPECT_EQ(h->fontPoints, 8);
    // Calling through the services covers the forwarding slots as well as the entries behind them.
    EXPECT_EQ(slot(ds::ServicesSlot::piGetAddOnSession, part()), reinterpret_cast<AddOnWord>(&session));
    const auto* description = reinterpret_cast<const LONG*>(slot(ds::ServicesSlot::piGetAddOnPageDescription, part()));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(*description, addonfix::kPageTemplate);
    // Entries 43 and 44 over the sheet's PageData.
    PageData* d = data();
    ASSERT_NE(d, nullptr);
    const auto at = reinterpret_cast<AddOnWord>(d);
    // The settings follow the header, with sizes rounded by alignedCopy: first the reference copy,
    // then the current copy one settings length further on.
    EXPECT_EQ(slot(ds::ServicesSlot::piSkipSheetHeader, at), at + alignedCopy(sizeof(PageData)));
    EXPECT_EQ(slot(ds::ServicesSlot::piGetPageCurrentSettings, at),
              at + alignedCopy(sizeof(PageData)) + alignedCopy(d->settingsLength));
    EXPECT_EQ(slot(ds::ServicesSlot::piGetAddOnSettings, part()), reinterpret_cast<AddOnWord>(currentCopy(d)));
    EXPECT_EQ(slot(ds::ServicesSlot::piIsAddOnAttached, part()), 1u);
}

TEST_F(AddOnPages, ABlockOutlivingItsSheetIsNoLongerAttached) {
    ASSERT_NE(open(), nullptr);
    // Services 0 takes the page record's table; the module and resource instances are left at 0
    // too.
    const AddOnWord kept = uiCreateAddOnPage(0, reinterpret_cast<AddOnWord>(page), 8, 0, 0);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(uiIsAddOnAttached(kept), 1u);
    // A module that names no resource instance takes its texts and templates
    // from the language library (this program), not from its own module.
    const AddOnWord own = uiCreateAddOnPage(0, reinterpret_cast<AddOnWord>(page), 8,
                                            reinterpret_cast<AddOnWord>(module), 0);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(addOnBlockOf(reinterpret_cast<const void*>(own))->header.moduleInstance, module);
    EXPECT_EQ(addOnBlockOf(reinterpret_cast<const void*>(own))->header.resourceInstance, self);
    EXPECT_EQ(addOnBlockOf(reinterpret_cast<const void*>(kept))->header.resourceInstance, self);
    // This block goes while its sheet and tooltip still exist; the other one is kept until after
    // the sheet.
    uiDestroyAddOn(own);
    close();
    // The header still holds the old frame handle, but no PageData is found for it any more, so
    // there are no settings either.
    EXPECT_EQ(uiIsAddOnAttached(kept), 0u);
    EXPECT_EQ(uiGetAddOnSettings(kept), 0u);
    // The sheet has taken the tooltip with it by now, so this covers destroying a block whose
    // tooltip window is gone.
    uiDestroyAddOn(kept);
}

TEST_F(AddOnPages, EveryEntryAnswersNothingForANullPart) {
    // These entries share one signature, so a single loop covers those that take a part and the
    // two that take a PageData.
    for (AddOnWord (*entry)(AddOnWord) : {&uiDestroyAddOn, &uiGetAddOnSession, &uiIsAddOnAttached, &uiGetAddOnSettings,
                                          &uiHideAddOn, &uiGetAddOnPageDescription, &uiSkipSheetHeader,
                                          &uiGetCurrentSettings})
        EXPECT_EQ(entry(0), 0u);
    EXPECT_EQ(uiEnableAddOn(0, 0, 1), 0u);
    // Not the part of a block either.
    std::vector<UINT_PTR> foreign(64, 0);
    // An address in the middle of ordinary heap memory: no global block starts a header's length
    // before it, so it is refused.
    EXPECT_EQ(uiGetAddOnSession(reinterpret_cast<AddOnWord>(&foreign[32])), 0u);
    // A page or dialog without a link gets no block.
    HWND plain = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(uiCreateAddOnPage(0, reinterpret_cast<AddOnWord>(plain), 8, 0, 0), 0u);
    EXPECT_EQ(uiCreateAddOnDialog(0, reinterpret_cast<AddOnWord>(plain), 8, 0, 0), 0u);
    // The look entries search the control's parent; with no parent they find no link and answer 0.
    for (AddOnWord (*entry)(AddOnWord) : {&uiThemeAddOn, &uiIsAddOnRightToLeft, &uiGetAddOnLayoutDirection})
        EXPECT_EQ(entry(reinterpret_cast<AddOnWord>(plain)), 0u);
    EXPECT_EQ(uiDrawAddOnThemeBackground(reinterpret_cast<AddOnWord>(plain), 0, 0), 0u);
    DestroyWindow(plain);
}

// --- Routing ------------------------------------------------------------------

TEST_F(AddOnPages, TheModuleHearsThePageFromInitDialogToDestroy) {
    ASSERT_NE(open(), nullptr);
    ASSERT_GT(log->messages, 0);
    EXPECT_EQ(log->message[0], static_cast<UINT>(WM_INITDIALOG));  // WM_SETFONT came before and stayed away
    EXPECT_TRUE(log->controlsAtInit);
    EXPECT_EQ(log->hostAtInit, &host);
    // Taken while the sheet is open, so that the address can be compared after the link is gone.
    AddOnPageLink* l = link();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->hostObject, &host);
    // The session reports a left-to-right language, so no RtlState is made.
    EXPECT_EQ(l->rtl, nullptr);
    EXPECT_GE(GlobalSize(l), sizeof(AddOnPageLink));
    close();
    // One WM_DESTROY arrives, and it is the last message the module hears.
    EXPECT_EQ(log->destroys, 1);
    EXPECT_EQ(log->message[log->messages - 1], static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(log->linkAtDestroy, l);  // the module ran first ...
    EXPECT_EQ(GlobalSize(l), 0u);      // ... then the link was freed
}

TEST_F(AddOnPages, MessagesBeforeInitDialogAndBadCreationRecordsReachNoModule) {
    HWND plain = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Calls the page procedure directly on a window that has no link, as happens with messages
    // sent before WM_INITDIALOG.
    EXPECT_EQ(uiAddOnPageProc(plain, WM_SETFONT, 0, TRUE), FALSE);
    PROPSHEETPAGEW creation{};
    creation.dwSize = sizeof creation;
    // The creation record's lParam is still 0 here, so there is no page record to read.
    EXPECT_EQ(uiAddOnPageProc(plain, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&creation)), FALSE);
    PageDescription description{};
    description.templateId = 101;
    PageRecord record{};
    record.description = &description.templateId;
    record.resourceInstance = self;
    creation.lParam = reinterpret_cast<LPARAM>(&record);  // no module procedure
    EXPECT_EQ(uiAddOnPageProc(plain, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&creation)), FALSE);
    // A record without a module procedure is refused before controls or link are made, so the
    // window keeps neither a property nor a child.
    EXPECT_EQ(GetPropW(plain, reinterpret_cast<LPCWSTR>(kAddOnPageProperty)), nullptr);
    EXPECT_EQ(GetWindow(plain, GW_CHILD), nullptr);
    EXPECT_EQ(uiAddOnPageProc(plain, WM_DESTROY, 0, 0), FALSE);
    DestroyWindow(plain);
}

// --- Settings -----------------------------------------------------------------

TEST_F(AddOnPages, TheModulesSettingReachesTheOutputOnOkAndNotOnCancel) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The OK pass leaves its stamp in working, so the Cancel pass needs the original bytes
        // back.
        working = input;
        ASSERT_NE(open(), nullptr);
        HWND box = GetDlgItem(page, addonfix::kStampBox);
        ASSERT_NE(box, nullptr);
        click(box);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
        // The click reaches the sheet's current copy at once; the button pressed next decides
        // whether it reaches the output.
        EXPECT_EQ(currentCopy(data())[addonfix::kStampOffset], 1);
        SendMessageW(frame, PSM_PRESSBUTTON, ok ? PSBTN_OK : PSBTN_CANCEL, 0);
        pump();
        // OK may change the stamp byte and nothing else, and Cancel must leave all 64 bytes as
        // they were.
        std::vector<BYTE> expected = input;
        if (ok) expected[addonfix::kStampOffset] = 1;
        EXPECT_EQ(working, expected);
        close();
    }
}

// --- Dialogs ------------------------------------------------------------------

TEST_F(AddOnPages, ADialogOutsideASheetIsNotMade) {
    HWND plain = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A window without a sheet's PageData makes the entry answer 0 before a start record or a
    // dialog exists.
    EXPECT_EQ(runDialog(&host, plain, addonfix::kDialogTemplate), 0);
    EXPECT_EQ(log->dialogs, 0);
    DestroyWindow(plain);
}

TEST_F(AddOnPages, TheModulesDialogRunsInTheSheetWithItsPageDataLocked) {
    ASSERT_NE(open(), nullptr);
    // The sheet may hold locks of its own, so the test compares with this count instead of with 0.
    const UINT before = lockCount(data());
    UINT during = 0;
    bool saved = false;
    // No expected answer is 9, so if the hook does not run or a link has no theme wrapper, the
    // checks below fail.
    AddOnWord rtl = 9, theme = 9;
    const AddOnDialogLink* dialogLink = nullptr;
    // runDialog does not return while the dialog is open, so the dialog is examined from the hook
    // that the modal loop calls when idle.
    const dx::ModalIdleHook previous = dx::setModalIdleHook([&](HWND dialog) {
        if (saved) return false;
        // By now initDialog has released its own lock, which leaves the single one held by
        // uiRunAddOnDialog.
        during = lockCount(data());
        dialogLink = static_cast<const AddOnDialogLink*>(GetPropW(dialog, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty)));
        // The dialog's controls answer through the dialog's link.
        rtl = windowSlot(ds::ServicesSlot::piIsAddOnRightToLeft, GetDlgItem(dialog, 202));
        theme = windowSlot(ds::ServicesSlot::piThemeAddOn, GetDlgItem(dialog, 202));
        if (dialogLink && dialogLink->theme == nullptr) theme = 9;
        saved = dx::saveWindowPng(dialog, picture("dialog"));
        // Posted, not sent, so the hook returns before the dialog starts to close.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    // The owner passed is a control on the page, not the frame, and the dialog's end value 77 must
    // come back unchanged.
    EXPECT_EQ(runDialog(&host, GetDlgItem(page, 103), addonfix::kDialogTemplate), 77);
    dx::setModalIdleHook(previous);
    EXPECT_TRUE(saved);
    EXPECT_EQ(log->dialogs, 1);
    EXPECT_EQ(log->dialogHost, &host);
    EXPECT_NE(log->dialogPart, nullptr);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(lockCount(data()), before);
    EXPECT_EQ(rtl, 0u);
    EXPECT_EQ(theme, 0u) << "the wrapper is made in the dialog's link, styles are off";
    // The link is freed by this point, so its address is only compared and asked for its size, not
    // read through.
    ASSERT_NE(dialogLink, nullptr);
    EXPECT_EQ(log->dialogLinkAtDestroy, dialogLink);  // the module ran first ...
    EXPECT_EQ(GlobalSize(const_cast<AddOnDialogLink*>(dialogLink)), 0u);  // ... then the link was freed
    // A template the module does not have makes no dialog.
    EXPECT_EQ(runDialog(&host, page, 999), -1);
    EXPECT_EQ(log->dialogs, 1);
}

TEST_F(AddOnPages, TheModulesOwnTemplateGivesItsOwnControls) {
    ASSERT_NE(open(), nullptr);
    // The hook has nothing to look at and simply closes the dialog as soon as it is idle.
    const dx::ModalIdleHook previous = dx::setModalIdleHook([](HWND dialog) {
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(runDialog(&host, page, addonfix::kSharedTemplate), 77);
    dx::setModalIdleHook(previous);
    // The module looked for both kinds of control: the one from its own template must be there,
    // the program's must not.
    EXPECT_TRUE(log->ownControl);
    EXPECT_FALSE(log->programControl);
}

// --- Tooltip, themes and right to left -----------------------------------------

TEST_F(AddOnPages, EnablingTheBlockMakesItsTooltipServeTheWindow) {
    ASSERT_NE(open(), nullptr);
    PageData* h = header();
    // EnableWindow answers nonzero when the window was disabled before, so this also shows that a
    // new block's tooltip starts disabled.
    EXPECT_NE(slot(ds::ServicesSlot::piEnableAddOn, part(), reinterpret_cast<AddOnWord>(page), AddOnWord{1}), 0u);
    EXPECT_TRUE(IsWindowEnabled(h->tooltip));
    EXPECT_EQ(h->currentWindow, page);
    slot(ds::ServicesSlot::piEnableAddOn, part(), reinterpret_cast<AddOnWord>(page), AddOnWord{0});
    EXPECT_FALSE(IsWindowEnabled(h->tooltip));
    EXPECT_EQ(h->currentWindow, nullptr);
    // Shown by hand, so that the hide call has something to hide.
    ShowWindow(h->tooltip, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(IsWindowVisible(h->tooltip));
    slot(ds::ServicesSlot::piHideAddOn, part());
    EXPECT_FALSE(IsWindowVisible(h->tooltip));
}

TEST_F(AddOnPages, ThemesAndLayoutAnswerThroughThePagesLink) {
    for (const LONG rtl : {0, 1}) {
        SCOPED_TRACE(rtl);
        // Set before the sheet opens, because the link's RtlState is made once, when the page is
        // initialised.
        session.rtl = rtl;
        Module().versionQuery = 1;
        ASSERT_NE(open(), nullptr);
        HWND box = GetDlgItem(page, addonfix::kStampBox);
        EXPECT_EQ(windowSlot(ds::ServicesSlot::piIsAddOnRightToLeft, box), AddOnWord(rtl));
        // A right-to-left language and a mirrored layout are separate answers: the layout counts
        // as mirrored only on these four system classes.
        const LONG mirrored = rtl && (OsClass() == 3 || OsClass() == 4 || OsClass() == 6 || OsClass() == 7) ? 1 : 0;
        EXPECT_EQ(windowSlot(ds::ServicesSlot::piGetAddOnLayoutDirection, box), AddOnWord(mirrored));
        // Without UxTheme.dll the wrapper stands but styles are off.
        EXPECT_EQ(windowSlot(ds::ServicesSlot::piThemeAddOn, box), 0u);
        // The call above made the wrapper in the page's link even though it answered 0. Drawing
        // needs that wrapper, so the order of the two calls matters.
        ASSERT_NE(link()->theme, nullptr);
        RECT r{0, 0, 4, 4};
        HDC dc = GetDC(box);
        EXPECT_EQ(windowSlot(ds::ServicesSlot::piDrawAddOnThemeBackground, box, reinterpret_cast<AddOnWord>(dc),
                             reinterpret_cast<AddOnWord>(&r)),
                  1u);
        ReleaseDC(box, dc);
        if (rtl) {
            EXPECT_TRUE(dx::saveWindowPng(frame, picture("page-rtl")));
        }
        // Closing frees the link, and the second pass gets a new one with its own RtlState and
        // theme wrapper.
        close();
    }
}

// --- Pictures ------------------------------------------------------------------

TEST_F(AddOnPages, ThePreferencesShowTheModulesPageAsTheFifthTab) {
    ASSERT_NE(open(), nullptr);
    auto tab = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETTABCONTROL, 0, 0));
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), kModelPages + 1);
    WCHAR text[64] = {};
    TCITEMW item{};
    // Asks for the text alone, copied into the buffer of 64 characters.
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, kModelPages, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(text), u"Stamp");
    // BM_SETCHECK changes the box without notifying the page, so this marks it for the picture
    // only.
    SendMessageW(GetDlgItem(page, addonfix::kStampBox), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(dx::saveWindowPng(frame, picture("preferences")));
}

// --- Allocation failures --------------------------------------------------------

TEST_F(AddOnPages, WithoutMemoryForTheLinkTheModuleIsNeverCalled) {
    // Replaced before the sheet opens, so it is the page's link that fails; TearDown puts the real
    // allocator back.
    AddOnAllocation().link = [](SIZE_T) noexcept -> void* { return nullptr; };
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(log->messages, 0);
    EXPECT_EQ(link(), nullptr);
    close();
    // With no link on the page the procedure answers WM_DESTROY itself, so the module hears
    // nothing at the end either.
    EXPECT_EQ(log->destroys, 0);
}

TEST_F(AddOnPages, WithoutMemoryForTheBlockTheModuleGetsNoPart) {
    // Only the block fails here. The link is made as usual, so the module is still called and has
    // to cope with a part of 0.
    AddOnAllocation().block = [](SIZE_T) noexcept -> void* { return nullptr; };
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(log->message[0], static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(log->part, nullptr);
    EXPECT_NE(link(), nullptr);
}

TEST_F(AddOnPages, WithoutMemoryForTheStartRecordNoDialogRuns) {
    ASSERT_NE(open(), nullptr);
    // The page is already open with its own link and block, so only the dialog's start record is
    // missing, and no window is created.
    AddOnAllocation().start = [](SIZE_T) noexcept -> void* { return nullptr; };
    EXPECT_EQ(runDialog(&host, page, addonfix::kDialogTemplate), 0);
    EXPECT_EQ(log->dialogs, 0);
}

TEST_F(AddOnPages, WithoutMemoryForTheDialogsLinkTheModuleHearsNothing) {
    ASSERT_NE(open(), nullptr);
    // Set after open(), so the page keeps its link and only the one for the dialog cannot be made.
    AddOnAllocation().link = [](SIZE_T) noexcept -> void* { return nullptr; };
    const dx::ModalIdleHook previous = dx::setModalIdleHook([](HWND) { return false; });
    // The result is left unchecked; what counts is that the module's dialog procedure was not
    // called.
    runDialog(&host, page, addonfix::kDialogTemplate);
    dx::setModalIdleHook(previous);
    EXPECT_EQ(log->dialogs, 0);
}

}  // namespace
}  // namespace uic::test
