// Tab items over both controls, the standard tab control and the core's
// tab strip, on a real sheet page: tabs following their conditions, the
// selection stored and the tabs' child sets shown, by the mouse and the
// arrow keys.
#include "items/child_sets_test.h"

#include "controls/module_frame.h"
#include "controls/tab_strip.h"

#include <win/commctrl.h>
#include <win/strings.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <ostream>

namespace uic::test {
namespace {

// Runs the same tests against the standard tab control and the strip, with this record as the
// parameter that picks page and control. The fixture builds one tab item over a list of entries,
// and its helpers choose the message that fits the control, so the test bodies need not tell the
// two apart. The tests open a page, change settings or send input, then compare tab numbers,
// selection, stored value and visible child sets. Settings and entries that matter to the first
// showing have to be changed before the page is opened.
struct Control {
    LONG page, id;
    const char* name;
    // The test's name shows the control, not the bytes of the record.
    friend void PrintTo(const Control& c, std::ostream* os) { *os << c.name; }
};

class TabItems : public SetsSheetTest, public ::testing::WithParamInterface<Control> {
protected:
    const LONG kCode = codeAt(0);
    void SetUp() override {
        SetsSheetTest::SetUp();
        // Entry 0 holds the metrics, so string 801 is tab 0 and 804 is tab 3. Tabs 1 and 3 depend
        // on the settings at 4 and 8 being 1; with those at 0 just tabs 0 and 2 are present.
        entries = {{800, kAlways}, {801, kAlways}, {802, equals(4, 1)}, {803, kAlways}, {804, equals(8, 1)}};
        ItemDescription tab = itemOf(36, GetParam().id, kCode);
        tab.entryCount = static_cast<DWORD>(entries.size());
        // The item points into the vector. Tests may edit entries in place, but adding one could
        // move the storage and leave this pointer behind.
        tab.entries = entries.data();
        items = {tab};
    }
    // Control 500 is the standard one and 501 the strip, as listed with the suite at the end.
    bool standard() const { return GetParam().id == 500; }
    HWND tabs() const { return control(GetParam().id); }
    LONG count() const {
        return static_cast<LONG>(SendMessageW(tabs(), standard() ? TCM_GETITEMCOUNT : TCXM_GETCOUNT, 0, 0));
    }
    LONG selection() const {
        return static_cast<LONG>(SendMessageW(tabs(), standard() ? TCM_GETCURSEL : TCXM_GETCURSEL, 0, 0));
    }
    LONG number(LONG i) const {
        if (!standard()) return static_cast<LONG>(SendMessageW(tabs(), TCXM_GETITEMDATA, i, 0));
        TCITEMW t{};
        t.mask = TCIF_PARAM;
        SendMessageW(tabs(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&t));
        return static_cast<LONG>(t.lParam);
    }
    // Gives the numbers in order of position, so one comparison checks both which tabs are present
    // and where they stand.
    std::vector<LONG> numbers() const {
        std::vector<LONG> n;
        for (LONG i = 0; i < count(); ++i) n.push_back(number(i));
        return n;
    }
    std::u16string tabText(LONG i) const {
        WCHAR text[64] = {};
        if (standard()) {
            TCITEMW t{};
            t.mask = TCIF_TEXT;
            t.pszText = text;
            t.cchTextMax = 64;
            SendMessageW(tabs(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&t));
        } else {
            SendMessageW(tabs(), TCXM_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        }
        return text;
    }
    // The screen point in the middle of tab i's own cell.
    POINT tabPoint(LONG i) const {
        RECT r{};
        if (standard()) {
            SendMessageW(tabs(), TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        } else {
            // The cell lies in the strip's top rows: from the tab's left, the
            // row's height down from its top.
            const LONG width = static_cast<LONG>(SendMessageW(tabs(), TCXM_GETTABWIDTH, 0, 0));
            const LONG height = static_cast<LONG>(SendMessageW(tabs(), TCXM_GETTABHEIGHT, 0, 0));
            // With a width of 120, tab 1 covers 125 to 245, and the click lands at 185, half the
            // row's height down.
            r = {5 + i * width, 0, 5 + (i + 1) * width, height};
        }
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The rectangle is in the control's client coordinates, while the click needs a point on
        // the screen.
        ClientToScreen(tabs(), &p);
        return p;
    }
    std::vector<EntryPair> entries;
};

TEST_P(TabItems, TabsFollowTheirConditionsAndAMiddleTabIsInsertedBetween) {
    open(GetParam().page);
    EXPECT_EQ(numbers(), (std::vector<LONG>{0, 2}));
    EXPECT_EQ(tabText(0), u"Paper") << "the set prefix is not shown";
    EXPECT_EQ(tabText(1), u"Word");
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(value(kCode), 0);
    EXPECT_TRUE(shown(601)) << "tab 0 claims set 1 and shows it";
    // No tab naming set 2 has been chosen yet, so the control of that set does not exist at all,
    // rather than being hidden.
    EXPECT_EQ(control(611), nullptr);
    set(codeAt(4), 1);
    update(0);
    EXPECT_EQ(numbers(), (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(tabText(1), u"Finishing");
    set(codeAt(4), 0);
    update(0);
    EXPECT_EQ(numbers(), (std::vector<LONG>{0, 2}));
    picture(std::string("controls-tabs-") + GetParam().name + "-set");
}

TEST_P(TabItems, ASettingNamingAHiddenTabSelectsTheFirstAndStoresItsNumber) {
    // Written into the host's copy before opening, so the page starts with a number that has no
    // tab.
    engine->sheet().working()[0] = 1;  // tab 1, whose condition fails
    open(GetParam().page);
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(value(kCode), 0);
}

TEST_P(TabItems, ATabWithASetPrefixShowsItsSetWhenChosenByClickAndArrowKeys) {
    open(GetParam().page);
    // Position 1 holds tab 2 because tab 1 is absent. The selection is therefore 1 while the
    // stored value is 2.
    click(tabPoint(1));
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(value(kCode), 2) << "the tab's number";
    EXPECT_TRUE(shown(611)) << "\"2,Word\" claims set 2";
    EXPECT_FALSE(shown(601));
    EXPECT_EQ(textOf(601), u"") << "set 1 hidden";
    picture(std::string("controls-tabs-") + GetParam().name + "-word");
    SetFocus(tabs());
    // Moves one position, not one number: the value goes from 2 straight to 0, and the right arrow
    // takes it back to 2.
    key(VK_LEFT);
    EXPECT_EQ(value(kCode), 0);
    EXPECT_TRUE(shown(601));
    EXPECT_FALSE(shown(611));
    key(VK_RIGHT);
    EXPECT_EQ(value(kCode), 2);
    EXPECT_TRUE(shown(611));
    pressOk();
    EXPECT_EQ(workingValue(0), 2);
}

TEST_P(TabItems, WithNoTabPresentNothingIsSelectedAndTheSettingStays) {
    // Entries 1 and 3 are tabs 0 and 2, the two that are otherwise present. Tabs 1 and 3 already
    // fail their conditions, so the control stays empty.
    entries[1].condition = entries[3].condition = equals(12, 1);
    engine->sheet().working()[0] = 3;
    open(GetParam().page);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(selection(), -1);
    // The count is 0, so synchronise neither selects nor stores, and the 3 survives.
    EXPECT_EQ(value(kCode), 3);
}

TEST_P(TabItems, TheStripTakesItsMetricsAndKeepsItsOwnWithoutNumbers) {
    if (standard()) GTEST_SKIP() << "only the strip reads the metrics";
    const LONG units = GetDialogBaseUnits();
    open(GetParam().page);
    EXPECT_EQ(SendMessageW(tabs(), TCXM_GETTABWIDTH, 0, 0), MulDiv(60, LOWORD(units), 4));
    EXPECT_EQ(SendMessageW(tabs(), TCXM_GETTABHEIGHT, 0, 0), MulDiv(14, HIWORD(units), 8));
    real->close();
    // The item still points at this entry, so the second opening reads the new string. The
    // expected 42 by 12 units are the strip's own size.
    entries[0].value = 802;  // "Finishing": no numbers
    open(GetParam().page);
    EXPECT_EQ(SendMessageW(tabs(), TCXM_GETTABWIDTH, 0, 0), MulDiv(42, LOWORD(units), 4)) << "no tabs of no width";
    EXPECT_EQ(SendMessageW(tabs(), TCXM_GETTABHEIGHT, 0, 0), MulDiv(12, HIWORD(units), 8));
}

INSTANTIATE_TEST_SUITE_P(BothControls, TabItems,
                         ::testing::Values(Control{401, 500, "standard"}, Control{402, 501, "strip"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uic::test
