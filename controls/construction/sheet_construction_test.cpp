// Sheet construction over a scripted host: which pages a sheet shows, their
// ids and order, their titles, help and context, the own sheet's limits, the
// placeholder, the added pages' array, and what a build leaves behind.
#include "construction/construction_test_support.h"
#include "construction/sheet_build.h"

#include "controls/tracked_handles.h"

#include <dxtest/root.h>
#include <win/memory.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uic::test {
namespace {

// Markers told apart by address alone: the rule set in SetUp compares the pointer and never reads
// through it.
const ds::RuleProgram* const kHolds = reinterpret_cast<const ds::RuleProgram*>(LONG_PTR{0x100});
const ds::RuleProgram* const kFails = reinterpret_cast<const ds::RuleProgram*>(LONG_PTR{0x200});

// Gives each test a freshly attached module, a Host whose address is the session, and a services
// table. A test picks the path with host.comPropSheet: 1 hands the pages to the host, 0 opens the
// core's own sheet, which needs a SheetReader around create().
class SheetConstruction : public ::testing::Test {
protected:
    // The system directory holds COMPSTUI.DLL and COMCTL32.DLL.
    static void SetUpTestSuite() {
        root = new dxtest::MachineRoot();
        root->installPackageFiles();
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }
    static inline dxtest::MachineRoot* root = nullptr;

    void SetUp() override {
        ASSERT_TRUE(uiDllEntry(instance, DLL_PROCESS_ATTACH, nullptr));
        host.driver = host.language = instance;
        host.rule = [](const ds::RuleProgram* p) { return p == kHolds ? 1 : 0; };
        services = hostServices(host);
        saved = Allocators();
    }
    void TearDown() override {
        // The real allocators come back first, so a test's failing one cannot reach the cleanup.
        // Destroying the handed pages drops their holds on the build, whose release untracks and
        // frees memory, so it must come before the module is detached.
        Allocators() = saved;
        for (HPROPSHEETPAGE h : host.handed) DestroyPropertySheetPage(h);
        freeAdded();
        uiDllEntry(instance, DLL_PROCESS_DETACH, nullptr);
    }
    LONG create() { return uiCreatePropertySheet(&services, &host); }
    LONG add(const std::vector<PageDescription>& pages, LONG keeps, DLGPROC proc = nullptr) {
        // The descriptions stay here until the test ends, so pointers into them remain good.
        // Growing the outer vector moves the inner ones without moving their elements.
        keep.push_back(pages);
        AddedPageList list{static_cast<DWORD>(keep.back().size()), keep.back().data()};
        return uiAddPages(&services, &host, &list, keeps, instance, instance, proc, nullptr, host.working, host.defaults);
    }
    // The added-page array belongs to the host side, so no build frees it. Clearing the pointer
    // makes a second call do nothing.
    void freeAdded() {
        if (host.added == nullptr) return;
        HGLOBAL block = GlobalHandle(host.added);
        GlobalUnlock(block);
        UntrackHandle(kTrackedGlobalMemory, block, 0);
        GlobalFree(block);
        host.added = nullptr;
        host.addedCount = 0;
    }
    std::vector<LONG> handedIds() {
        std::vector<LONG> ids;
        for (const ShownTab& t : showHandles(host.handed).tabs) ids.push_back(t.pageId);
        host.handed.clear();  // the sheet destroyed them
        return ids;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    Host host;
    ds::DriverServicesTable services{};
    ConstructionAllocators saved{};
    std::vector<std::vector<PageDescription>> keep;
};

// --- Which pages a sheet wants ------------------------------------------------

struct SheetKind {
    LONG document, device, variant, documentMode;
};

// States the rules of pageWanted a second time with plain numbers, so a changed constant shows up
// as a difference. The variant bit must match both ways: on a sheet with variant 1 a page of kind
// 3 is wanted with 0x20 and hidden without it.
bool expectedWanted(DWORD kind, DWORD bits, const SheetKind& s, BOOL model, const ds::RuleProgram* condition) {
    if (model && (bits & 0x40)) return false;
    const bool kindShown = kind == 1 ? s.device : kind == 2 ? !s.device : kind == 3 ? s.document : kind == 4 ? !s.document : true;
    if (!kindShown) return false;
    if ((bits & 0x10) && !s.documentMode) return false;
    if (((bits & 0x20) != 0) != (s.variant != 0)) return false;
    return condition != kFails;
}

TEST_F(SheetConstruction, PagesByKindBitsSheetAndShowCondition) {
    int cases = 0;
    for (const SheetKind s : {SheetKind{1, 0, 0, 0}, SheetKind{0, 1, 0, 0}, SheetKind{1, 0, 1, 0}, SheetKind{1, 0, 0, 1},
                              SheetKind{0, 1, 1, 1}, SheetKind{1, 0, 1, 1}}) {
        host.document = s.document, host.device = s.device, host.variant = s.variant, host.documentMode = s.documentMode;
        for (DWORD kind = 0; kind < 16; ++kind)
            for (DWORD bits = 0; bits < 0x80; bits += 0x10)
                for (const ds::RuleProgram* condition : {static_cast<const ds::RuleProgram*>(nullptr), kHolds, kFails})
                    for (BOOL model : {TRUE, FALSE}) {
                        const PageDescription page = describedPage(100, kind | bits);
                        EXPECT_EQ(pageWanted(&host, &page, &services, model, condition) != 0,
                                  expectedWanted(kind, bits, s, model, condition))
                            << "kind " << kind << " bits " << bits << " document " << s.document << " variant "
                            << s.variant << " mode " << s.documentMode << " model " << model;
                        ++cases;
                    }
    }
    // 4608 combinations; the count guards against a loop that silently runs short.
    EXPECT_EQ(cases, 6 * 16 * 8 * 3 * 2);
}

// Printing preferences show kinds 0, 2, 3 and 5-15; printer properties 0, 1,
// 4 and 5-15; a page with bit 0x40 never; read from the own sheet's tabs.
TEST_F(SheetConstruction, TheTabsShowThePagesOfTheSheetsKind) {
    host.comPropSheet = 0;
    // Each page gets its kind plus 1 as its number, because number 0 would mean the running
    // number. Model ids add 1000, so kind 4 appears as 1005 and the id tells which kind a tab came
    // from.
    for (DWORD kind = 0; kind < 16; ++kind) host.pages.push_back(describedPage(200, kind, LONG(kind + 1)));
    host.pages.push_back(describedPage(200, 0x40, 40));
    for (const bool device : {false, true}) {
        host.document = device ? 0 : 1;
        host.device = device ? 1 : 0;
        ShownSheet shown;
        {
            SheetReader reader(shown);
            EXPECT_EQ(create(), 0) << "cancelled";
        }
        std::vector<LONG> ids;
        for (const ShownTab& t : shown.tabs) ids.push_back(t.pageId);
        std::vector<LONG> expected;
        for (LONG kind : device ? std::vector<LONG>{0, 1, 4} : std::vector<LONG>{0, 2, 3}) expected.push_back(1001 + kind);
        for (LONG kind = 5; kind < 16; ++kind) expected.push_back(1001 + kind);
        EXPECT_EQ(ids, expected) << (device ? "device" : "document");
    }
}

// --- Ids and order ------------------------------------------------------------

TEST_F(SheetConstruction, PageIdsAndTheOrderTheHostGetsThem) {
    // Pages without a number take the running one, counted from 0 over model and added pages
    // alike: the model pages become 1000 and 1001, and the first added page becomes 2 + 2000 =
    // 2002. The last page keeps its own number, 7, without a base, and so sorts to the front
    // although it was made last.
    host.pages = {describedPage(100), describedPage(200)};
    ASSERT_EQ(add({describedPage(300)}, 0), 1);
    ASSERT_EQ(add({describedPage(200, 0, 7)}, 1), 1);
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(host.pageCount, 4);
    EXPECT_EQ(handedIds(), (std::vector<LONG>{7, 1000, 1001, 2002}));
    // Without a sort list the pages come in the order they were made.
    Allocators().sortList = [](SIZE_T) noexcept -> void* { return nullptr; };
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(handedIds(), (std::vector<LONG>{1000, 1001, 2002, 7}));
}

TEST_F(SheetConstruction, AnAddedPageGetsItsHandleInTheHostsRecordToo) {
    host.pages = {describedPage(100)};
    ASSERT_EQ(add({describedPage(200)}, 0), 1);
    EXPECT_EQ(create(), 1);
    ASSERT_EQ(host.handed.size(), 2u);
    // The build works on a copy of the added record, so the handle reaches the host's array only
    // because preparePage writes it there as well. The added page has id 2001 and thus comes
    // second, after the model page 1000.
    EXPECT_EQ(host.added[0].page, host.handed[1]);
    EXPECT_EQ(host.added[0].services, &services);
    EXPECT_EQ(host.added[0].session, &host);
    EXPECT_EQ(host.added[0].working, host.working);
}

// A page that cannot be made (its template is missing) is left out: neither
// the host nor the page count sees it.
TEST_F(SheetConstruction, APageThatCannotBeMadeIsLeftOut) {
    // The number is taken before the template is loaded, so the missing template 999 uses up 1 and
    // the next page gets 1002.
    host.pages = {describedPage(100), describedPage(999), describedPage(200)};
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(host.pageCount, 2);
    ASSERT_EQ(host.handed.size(), 2u);
    for (HPROPSHEETPAGE h : host.handed) EXPECT_NE(h, nullptr);
    EXPECT_EQ(handedIds(), (std::vector<LONG>{1000, 1002})) << "the running number counts the page left out";
}

// --- Page structures ----------------------------------------------------------

TEST_F(SheetConstruction, TitlesHelpAndTheContextOfEachPage) {
    // The context comes from the core's own module file: the installed one.
    HMODULE core = LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXC.DLL", nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(core, nullptr);
    // createSheetContext asks for the file name of Module().instance and reads the manifest from
    // that file. The test program's instance is put back before the library is freed, so the
    // module state never names an unloaded one.
    Module().instance = core;
    host.comPropSheet = 0;
    host.pages = {describedPage(100, 0, 1), describedPage(200, 0, 2), describedPage(300, 0, 3)};
    ShownSheet shown;
    {
        SheetReader reader(shown, "controls_sheet_construction_titles");
        create();
    }
    ASSERT_EQ(shown.tabs.size(), 3u);
    EXPECT_EQ(shown.tabs[0].text, u"Titled by 7043");
    EXPECT_EQ(shown.tabs[1].text, u"Own caption");
    // captionStringId stops at the x and returns 0, so templateTitle sets no title and the sheet
    // falls back on the template's caption.
    EXPECT_EQ(shown.tabs[2].text, u"#7043x") << "not a string reference: the caption stays";
    EXPECT_TRUE(shown.help);
    EXPECT_FALSE(shown.apply) << "PSH_NOAPPLYNOW";
    EXPECT_EQ(shown.caption, u"Sheet");
    Module().instance = instance;
    FreeLibrary(core);
    ASSERT_NE(shown.tabs[0].context, nullptr) << "made in the core's activation context";
    for (const ShownTab& t : shown.tabs) EXPECT_EQ(t.context, shown.tabs[0].context);
}

TEST_F(SheetConstruction, HelpContextMinusOneGivesNoHelpThoughTheHelpFileIsNamed) {
    host.comPropSheet = 0;
    // Only the help context differs from the pages of the titles test, which do show Help; hasHelp
    // returns on -1 before it looks for the help file string.
    host.pages = {describedPage(100, 0, 1, -1)};
    ShownSheet shown;
    {
        SheetReader reader(shown);
        create();
    }
    ASSERT_EQ(shown.tabs.size(), 1u);
    EXPECT_FALSE(shown.help);
}

// --- The own sheet --------------------------------------------------------------

TEST_F(SheetConstruction, TheOwnSheetTakesAHundredPagesAndABoundedCaption) {
    // The host is told of all 101 pages made, while the sheet shows 100. The reader's buffer takes
    // 1023 characters, more than the 600 given, so the shortened caption is the sheet's doing.
    host.comPropSheet = 0;
    host.pages.assign(101, describedPage(200));
    host.caption.assign(600, u'c');
    ShownSheet shown;
    {
        SheetReader reader(shown);
        EXPECT_EQ(create(), 0);
    }
    EXPECT_EQ(shown.tabs.size(), 100u);
    EXPECT_EQ(host.pageCount, 101);
    EXPECT_EQ(shown.caption, std::u16string(kSheetCaptionLength - 1, u'c'));
}

TEST_F(SheetConstruction, WithoutTheVersionQueryTheLegacyLibraryIsToldToTheHost) {
    host.comPropSheet = 0;
    host.pages = {describedPage(200)};
    // loadSheetLibrary picks the library by this flag and rewrites legacyLook each time. The
    // second round, with the flag set again and toldModule cleared, shows that neither result
    // lingers and that the host is told nothing in the normal case.
    Module().versionQuery = 0;
    HMODULE legacy = LoadLibraryW(u"COMCTL32.DLL");  // held, so the sheet's handle is this one
    ShownSheet shown;
    {
        SheetReader reader(shown);
        create();
    }
    EXPECT_EQ(shown.tabs.size(), 1u);
    EXPECT_EQ(Module().legacyLook, 1);
    EXPECT_NE(host.toldModule, nullptr);
    EXPECT_EQ(host.toldModule, legacy);
    FreeLibrary(legacy);
    Module().versionQuery = 1;
    host.toldModule = nullptr;
    ShownSheet again;
    {
        SheetReader reader(again);
        create();
    }
    EXPECT_EQ(Module().legacyLook, 0);
    EXPECT_EQ(host.toldModule, nullptr);
}

// --- No page, bad input, failed growth ---------------------------------------------

TEST_F(SheetConstruction, WhenNoPageQualifiesTheHostGetsThePlaceholderAndEntryTenAnswersZero) {
    // host.device is 0, so kind 1 fails and no page is made. The host still receives one handle,
    // the placeholder, though the page count is 0 and the answer is 0. The own sheet has no such
    // substitute and never enters a modal loop, so the reader stays unused.
    host.pages = {describedPage(100, 1)};  // a device page in the preferences
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(host.pageCount, 0);
    ASSERT_EQ(host.handed.size(), 1u);
    host.comPropSheet = 0;
    ShownSheet shown;
    {
        SheetReader reader(shown);
        EXPECT_EQ(create(), 0);
    }
    EXPECT_FALSE(shown.ran) << "the own sheet shows nothing";
}

TEST_F(SheetConstruction, BadInputAnswersZeroAndLeavesNothing) {
    host.pages = {describedPage(100)};
    const PoolWalk before = WalkPool();
    EXPECT_EQ(uiCreatePropertySheet(&services, nullptr), 0);
    EXPECT_EQ(uiCreatePropertySheet(nullptr, &host), 0);
    // Both paths meet the same failures. Each fault is undone before the next, so every 0 has a
    // single cause, and the pool walks around the loop would show a block left by any of them.
    for (LONG own : {0, 1}) {
        host.comPropSheet = own ? 0 : 1;
        host.driver = reinterpret_cast<HMODULE>(UINT_PTR{16});
        EXPECT_EQ(create(), 0);
        host.driver = instance;
        host.language = reinterpret_cast<HMODULE>(UINT_PTR{31});
        EXPECT_EQ(create(), 0);
        host.language = instance;
        host.hasList = false;
        EXPECT_EQ(create(), 0);
        host.hasList = true;
        Allocators().records = [](UINT, SIZE_T) noexcept -> HGLOBAL { return nullptr; };
        EXPECT_EQ(create(), 0) << "no memory for the page records";
        Allocators() = saved;
    }
    EXPECT_TRUE(host.handed.empty());
    const PoolWalk after = WalkPool();
    EXPECT_EQ(after.usedBlocks, before.usedBlocks);
    EXPECT_EQ(after.usedBytes, before.usedBytes);
    EXPECT_EQ(uiAddPages(&services, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(SheetConstruction, AFailedGrowthKeepsTheFirstPagesWholeAndTracked) {
    ASSERT_EQ(add({describedPage(100), describedPage(200)}, 0), 1);
    PageRecord* first = host.added;
    ASSERT_EQ(host.addedCount, 2);
    // Growth fails while two records exist. The host must keep the same array, count and contents,
    // since a half-done move would leave it with a stale pointer. Once memory is back, the third
    // record must join the first two, keeping their order.
    Allocators().addedPages = [](UINT, SIZE_T) noexcept -> HGLOBAL { return nullptr; };
    EXPECT_EQ(add({describedPage(300)}, 0), 0);
    EXPECT_EQ(host.added, first);
    EXPECT_EQ(host.addedCount, 2);
    EXPECT_EQ(*first[1].description, 200);
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, GlobalHandle(first)), 0) << "still tracked";
    Allocators() = saved;
    ASSERT_EQ(add({describedPage(300)}, 1), 1);
    EXPECT_EQ(host.addedCount, 3);
    EXPECT_EQ(*host.added[0].description, 100);
    EXPECT_EQ(*host.added[2].description, 300);
    EXPECT_EQ(host.added[2].keepsNumber, 1);
    EXPECT_EQ(host.added[2].addOnProc, &uiAddOnPageProc);
}

// --- Added pages' procedure -----------------------------------------------------------

std::vector<UINT> moduleMessages;
// A dialog procedure has no argument for test data, so it reports through these variables. They
// outlast a test, hence the clearing before use.
LONG initPageId = -1;
INT_PTR CALLBACK moduleProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    moduleMessages.push_back(message);
    if (message == WM_INITDIALOG) {
        const auto* p = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        initPageId = reinterpret_cast<const PageRecord*>(p->lParam)->pageId;
        EXPECT_NE(GetDlgItem(page, 101), nullptr) << "the controls stand before the module sees the page";
    }
    return FALSE;
}

TEST_F(SheetConstruction, AnAddedPageBuildsItsControlsAndPassesMessagesOn) {
    moduleMessages.clear();
    host.comPropSheet = 0;
    ASSERT_EQ(add({describedPage(100, 0, 3)}, 0, &moduleProc), 1);
    ShownSheet shown;
    {
        SheetReader reader(shown);
        create();
    }
    ASSERT_EQ(shown.tabs.size(), 1u);
    // The description's number 3 plus the added pages' base of 2000, read from the record the
    // module finds in WM_INITDIALOG.
    EXPECT_EQ(initPageId, 2003);
    ASSERT_FALSE(moduleMessages.empty());
    EXPECT_EQ(moduleMessages.front(), UINT(WM_INITDIALOG)) << "nothing before WM_INITDIALOG";
}

// --- What a build leaves behind -----------------------------------------------------------

TEST_F(SheetConstruction, TwentyOpenCancelRoundsLeaveTheHeapAsItWas) {
    host.pages = {describedPage(100), describedPage(200)};
    ASSERT_EQ(add({describedPage(300)}, 0), 1);
    // One round takes both paths. showHandles uses up the handed pages, so the list is cleared
    // before TearDown could destroy them again.
    auto round = [&] {
        host.comPropSheet = 1;
        create();
        showHandles(host.handed);
        host.handed.clear();
        host.comPropSheet = 0;
        ShownSheet shown;
        SheetReader reader(shown);
        create();
    };
    // The first round runs before the measurement, so memory taken once and kept does not count as
    // growth; the twenty rounds after it must then leave blocks and bytes unchanged.
    round();
    const PoolWalk before = WalkPool();
    for (int i = 0; i < 20; ++i) round();
    const PoolWalk after = WalkPool();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.usedBlocks, before.usedBlocks);
    EXPECT_EQ(after.usedBytes, before.usedBytes);
}

}  // namespace
}  // namespace uic::test
