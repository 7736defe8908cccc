// Item type 13 over fixture model answers: the control fed from the slots,
// the cells a page names for its N-up value, and the clicks that step the
// paper size and the orientation to the next value the model offers.
#include "custom/custom_test.h"

#include "items/builtin_types.h"

#include <settings/services_slots.h>
#include <settings/services_table.h>

#include <set>

namespace uic::test {
namespace {

// The id under which the item and its control are made here. The click test also sends kControl +
// 1, to show that an id other than the item's own is refused.
constexpr int kControl = 70;

// The model's answers, set by each test.
struct Model {
    // Indexed by slot number, so values[41] is what slot 41 answers. The array is static and
    // outlives a test: SetUp writes the entries it names, and an entry it doesn't name keeps its
    // value from one test to the next.
    static inline LONG values[ds::kServicesTableSlots] = {};
    static inline std::set<LONG> papers, orientations;
    static inline DWORD paperCode = 0, orientationCode = 0;
};

// A table entry is a bare function pointer with no room for context, so the slot number is built
// into the function itself as a template argument.
template <int Slot>
LONG answer(const ds::HostObject*, BYTE*) noexcept {
    return Model::values[Slot];
}
LONG paperAvailable(const ds::HostObject*, BYTE*, LONG index) noexcept { return Model::papers.count(index) ? 1 : 0; }
LONG orientationAvailable(const ds::HostObject*, BYTE*, LONG index) noexcept {
    return Model::orientations.count(index) ? 1 : 0;
}
DWORD paperCode(const ds::HostObject*) noexcept { return Model::paperCode; }
DWORD orientationCode(const ds::HostObject*) noexcept { return Model::orientationCode; }

// A page that names three columns and one row for any N-up value.
LRESULT cellsPage(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    // lp points at two LONGs, columns first and rows second. Other messages take the default
    // route, so the window still behaves as a normal parent.
    if (m == kPaperQueryCells) {
        auto* cells = reinterpret_cast<LONG*>(lp);
        cells[0] = 3;
        cells[1] = 1;
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// The fold runs over 0 to 27 and so fills slots 18 to 45, each with its own instance of answer.
// Slots 46 and 47 return a DWORD and take no settings, so they need functions of their own.
template <int... Slots>
void answerSlots(ds::DriverServicesTable& table, std::integer_sequence<int, Slots...>) {
    ((table.slots[18 + Slots] = reinterpret_cast<void*>(&answer<18 + Slots>)), ...);
}

class PaperItem : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        auto& table = sheet->sheet().services();
        // The general fill must come first: slots 24 and 25 lie inside its range and are then
        // replaced by the functions that take an index. In the other order the replacements would
        // be lost.
        answerSlots(table, std::make_integer_sequence<int, 28>{});
        table.slots[24] = reinterpret_cast<void*>(&paperAvailable);
        table.slots[25] = reinterpret_cast<void*>(&orientationAvailable);
        table.slots[46] = reinterpret_cast<void*>(&paperCode);
        table.slots[47] = reinterpret_cast<void*>(&orientationCode);
        // The paper setting is the word at offset 0 and the orientation the word at offset 4, the
        // offsets the click test writes and reads back.
        Model::paperCode = static_cast<DWORD>(codeAt(0));
        Model::orientationCode = static_cast<DWORD>(codeAt(4));
        LONG* v = Model::values;
        v[18] = 1;      // portrait
        v[21] = 0;      // not edge-to-edge
        v[22] = 0;      // no envelope
        v[26] = 1;      // solid cell lines
        v[29] = 3600;   // largest paper
        v[30] = 5100;
        v[33] = 300;    // units per inch
        v[34] = 1;      // two-up
        v[35] = 5;      // rows
        v[36] = 4;      // columns
        v[37] = 60;     // top margin
        v[38] = 50;     // left
        v[39] = 70;     // bottom
        v[40] = 40;     // right
        v[41] = 2480;   // A4
        v[42] = 3508;
        v[43] = 1;      // millimetres
        v[44] = 5;      // papers
        v[45] = 2;      // orientations
        Model::papers = {1, 3};
        Model::orientations = {0, 1};
        it = item(kControl);
        it.typeId = 13;
    }
    // The pointer to the control's data sits in the window's extra bytes at offset 0. The result
    // is a reference to the live data, so a later refresh shows through it.
    const PaperControlData& data(HWND w) { return *reinterpret_cast<PaperControlData*>(GetWindowLongPtrW(w, 0)); }
    INT command(WORD code) { return itemCommand(host, &it, d(), kControl, code, 0); }
    ItemDescription it{};
};

TEST_F(PaperItem, FeedsTheControlFromTheSlots) {
    HWND w = control(kPaperSuffix, 0, RECT{10, 10, 230, 250}, kControl);
    EXPECT_EQ(itemUpdate(host, &it, d(), 1), 1);
    // 2580 is what the control holds before it is fed. The value 2480 set for slot 41 arrives with
    // the refresh below, not with this update.
    EXPECT_EQ(data(w).paperWidth, 2580) << "the first update leaves the control alone";
    EXPECT_EQ(itemRefresh(host, &it, d()), 1);
    const PaperControlData& p = data(w);
    EXPECT_EQ(p.paperWidth, 2480);
    EXPECT_EQ(p.paperHeight, 3508);
    // The printable size is the paper less both margins along that direction: 2480 - 40 - 50 =
    // 2390 wide and 3508 - 70 - 60 = 3378 high.
    EXPECT_EQ(p.printableWidth, 2480 - 40 - 50);
    EXPECT_EQ(p.printableHeight, 3508 - 70 - 60);
    EXPECT_EQ(p.leftMargin, 50);
    EXPECT_EQ(p.topMargin, 60);
    EXPECT_EQ(p.unitKind, 1);
    EXPECT_EQ(p.landscape, 0);
    EXPECT_EQ(p.solidGrid, 1);
    EXPECT_EQ(p.unitsMode, 3);
    EXPECT_EQ(p.maxWidth, 3600 + 1200);
    EXPECT_EQ(p.maxHeight, 5100 + 1200);
    EXPECT_EQ(p.columns, 4);
    EXPECT_EQ(p.rows, 5);
    EXPECT_EQ(p.nupKind, -1) << "counts from a slot";
    save(w, "paper-item.png");
    // With -1 in both count slots the host is asked for cells and gives none. The kind is then 1,
    // which the layout's countsOf turns into 0 across and 2 down.
    Model::values[35] = Model::values[36] = -1;
    itemRefresh(host, &it, d());
    EXPECT_EQ(data(w).nupKind, 1) << "the host page names no cells";
    EXPECT_EQ(data(w).columns, -1);
}

TEST_F(PaperItem, APageThatNamesThreeColumnsGetsThem) {
    // A window class name can be registered once per process, so the result is kept in a static
    // for a repeated run of this test.
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = &cellsPage;
        c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        c.lpszClassName = u"PaperCellsPage";
        return RegisterClassW(&c) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND page = CreateWindowExW(0, u"PaperCellsPage", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 260, nullptr, nullptr,
                                nullptr, nullptr);
    windows.push_back(page);
    HWND w = control(kPaperSuffix, 0, RECT{10, 10, 230, 250}, kControl, u"", page);
    Model::values[35] = Model::values[36] = -1;
    // The refresh is given this page in place of host, so its 3 and 1 replace the -1 counts. Kind
    // -1 then makes the layout take those counts as they stand.
    itemRefresh(page, &it, d());
    EXPECT_EQ(data(w).columns, 3);
    EXPECT_EQ(data(w).rows, 1);
    EXPECT_EQ(data(w).nupKind, -1);
    save(w, "paper-item-three-columns.png");
}

TEST_F(PaperItem, AClickStepsToTheNextAvailableValue) {
    // Each row gives the command code (1 paper, 2 orientation), the starting value, the offered
    // indices, the slot's count, the expected return and the value left behind. From 1 with {1, 3}
    // offered, 2 is passed over and 3 is stored.
    const struct {
        WORD code;
        LONG current;
        std::set<LONG> available;
        LONG count;
        INT result;
        LONG stored;
    } cases[] = {
        {1, 1, {1, 3}, 5, 1, 3},   // the next paper the model offers
        {1, 3, {1, 3}, 5, 1, 1},   // wrapping at the last
        {1, 3, {3}, 5, 0, 3},      // nothing else offered
        {1, 9, {0, 3}, 5, 1, 0},   // an application's value outside the list starts at 0
        {1, -4, {2}, 5, 1, 2},
        {1, 1, {1, 3}, 0, 0, 1},   // no papers
        {1, 1, {1, 3}, -2, 0, 1},
        {2, 0, {0, 1}, 2, 1, 1},   // the orientation
        {2, 1, {0, 1}, 2, 1, 0},
        {2, 0, {0}, 2, 0, 0},
        {3, 0, {0, 1}, 2, 0, 0},   // no such step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.current << " of " << c.count);
        const DWORD offset = c.code == 2 ? 4 : 0;
        set(0, 0);
        set(4, 0);
        set(offset, c.current);
        (c.code == 2 ? Model::orientations : Model::papers) = c.available;
        Model::values[c.code == 2 ? 45 : 44] = c.count;
        // The settings data is shared by the rows, so a flag left by an earlier step would make a
        // later refused step look like a change.
        d()->flags &= ~kChangedThisPass;
        EXPECT_EQ(command(c.code), c.result);
        EXPECT_EQ(at(offset), c.stored);
        EXPECT_EQ((d()->flags & kChangedThisPass) != 0, c.result == 1);
    }
    EXPECT_EQ(itemCommand(host, &it, d(), kControl + 1, 1, 0), 0) << "another control";
}

}  // namespace
}  // namespace uic::test
