// Child item sets on a real sheet page: creation at the template's
// positions, the page events, hiding and showing with the texts put
// aside, the order of a switch, the passes over the combined list, the
// release, and the mends (states kept at a second build, sets of a
// restricted sheet kept disabled, damaged templates).
#include "items/child_sets_test.h"

#include "controls/pool.h"

#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <algorithm>

namespace uic::test {
namespace {

// Drives child item sets on a real page that has ten scripted items of its own, numbered 100 to
// 109. A test marks sets with want, applies the marks with sync and then looks at the windows, the
// page events or the shared log the scripted items write to. The log grows across calls, so tests
// clear it just before the step they measure. Sets one and two bring items 601 to 603 and 611 to
// 612, which is where the expected orders and counts come from.
class ChildSets : public SetsSheetTest {
protected:
    void SetUp() override {
        SetsSheetTest::SetUp();
        for (LONG id = 100; id < 110; ++id) items.push_back(scripted(id));
        open(400);
    }
    // Permission is given even when the set is to be hidden, because SyncChildSets skips a set
    // that is not allowed. Nothing changes on screen until sync runs.
    void want(LONG index, BOOL on) {
        EXPECT_EQ(SetChildSetAllowed(page, d, index, TRUE), 1);
        EXPECT_EQ(SetChildSetWanted(page, d, index, on), 1);
    }
    void sync() {
        SyncChildSets(page, d);
        pump();
    }
    RECT clientRectOf(LONG id) const {
        RECT r = rectOf(id);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    RECT dialogUnits(RECT r) const {
        MapDialogRect(page, &r);
        return r;
    }
    std::vector<std::string> logOf(const std::string& handler) const {
        std::vector<std::string> out;
        // The added space makes the whole handler name match, and searching back from position 0
        // finds it only at the start of the line.
        for (const std::string& line : ScriptedType::log)
            if (line.rfind(handler + " ", 0) == 0) out.push_back(line);
        return out;
    }
    // Walks all the siblings, since GetDlgItem would stop at the first match and hide a duplicate.
    int childrenWithId(LONG id) const {
        int n = 0;
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) n += GetDlgCtrlID(c) == id;
        return n;
    }
};

TEST_F(ChildSets, FirstShowMakesTheControlsAtTheTemplatesPlacesAndRunsItsItemsTwice) {
    // Both bad indexes are tried before any set is marked: 3 is one past the last set and -1 lies
    // before the first.
    EXPECT_EQ(SetChildSetWanted(page, d, 3, TRUE), 0) << "an index equal to the count names no set";
    EXPECT_EQ(SetChildSetAllowed(page, d, -1, TRUE), 0);
    EXPECT_EQ(control(601), nullptr) << "nothing is made before the set is shown";
    ScriptedType::log.clear();
    want(0, TRUE);
    want(1, TRUE);
    sync();
    // Each item at its template place moved by the template's own x and y.
    const RECT label = dialogUnits({0, 0, 40, 9}), origin = dialogUnits({120, 30, 0, 0});
    EXPECT_EQ(clientRectOf(601).left, origin.left + label.left);
    EXPECT_EQ(clientRectOf(601).top, origin.top + label.top);
    EXPECT_EQ(clientRectOf(601).right - clientRectOf(601).left, label.right);
    // The second template starts at 120, 80 and control 612 sits 12 units further down. The two
    // heights are converted separately and then added, because converting 92 in one go could round
    // differently.
    const RECT second = dialogUnits({120, 80, 0, 12});
    EXPECT_EQ(clientRectOf(612).top, second.top + second.bottom);
    // IE_CREATED only for the set with an event id; create, then update.
    EXPECT_EQ(pageEvents(kSetOneEvent), std::vector<LONG>{IE_CREATED});
    EXPECT_TRUE(pageEvents(0).empty());
    // The items log "create" in the first run and "update" in the second. Set one finishes both
    // runs before set two begins, because SyncChildSets completes one state at a time.
    const std::vector<std::string> expected = {"create 601", "create 602", "create 603", "update 601", "update 602",
                                               "update 603", "create 611", "create 612", "update 611", "update 612"};
    EXPECT_EQ(ScriptedType::log, expected);
    EXPECT_TRUE(shown(601) && shown(602) && shown(603) && shown(611));
    picture("controls-child-sets-shown");
}

TEST_F(ChildSets, HidingPutsMnemonicAndCheckBoxTextsAsideAndShowingGivesThemBack) {
    want(0, TRUE);
    want(1, TRUE);
    sync();
    SetWindowTextW(control(603), u"12");
    // hideControl records this disabled state and showControl restores it; the item update that
    // follows is what enables the control again.
    EnableWindow(control(602), FALSE);  // as a disable condition would
    want(0, FALSE);
    want(1, FALSE);
    sync();
    EXPECT_EQ(textOf(601), u"");
    EXPECT_EQ(textOf(602), u"");
    EXPECT_EQ(textOf(603), u"12") << "an edit keeps its text";
    EXPECT_EQ(textOf(611), u"");
    EXPECT_EQ(textOf(612), u"No &prefix") << "a static without prefixes keeps its text";
    for (LONG id : {601, 602, 603, 611, 612}) {
        EXPECT_FALSE(shown(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    picture("controls-child-sets-hidden");
    // Only set one is asked back, so the last check can show that set two stays hidden.
    want(0, TRUE);
    sync();
    EXPECT_EQ(textOf(601), u"&Copies:");
    EXPECT_EQ(textOf(602), u"Collate");
    EXPECT_EQ(textOf(603), u"12");
    EXPECT_TRUE(shown(601) && shown(602) && shown(603));
    EXPECT_TRUE(enabled(601) && enabled(603));
    EXPECT_TRUE(enabled(602)) << "back as it was hidden, then its item (no disable condition) decides";
    EXPECT_FALSE(shown(611));
}

// The template's disabled state must survive both the first showing and a round of hiding and
// showing, in which hideControl records the live state afresh. Control 622 shows that its
// neighbour is not disabled along with it.
TEST_F(ChildSets, AControlTheTemplateDisablesStaysDisabled) {
    want(2, TRUE);
    sync();
    EXPECT_FALSE(enabled(621));
    EXPECT_TRUE(enabled(622));
    want(2, FALSE);
    sync();
    want(2, TRUE);
    sync();
    EXPECT_FALSE(enabled(621));
    EXPECT_TRUE(enabled(622));
}

// Logs each hide of a subclassed control and passes every message on. The old procedure is read
// from a window property, so that property must be set while this procedure is installed.
LRESULT CALLBACK loggingHide(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m == WM_SHOWWINDOW && wp == FALSE) ScriptedType::log.push_back("hide " + std::to_string(GetDlgCtrlID(w)));
    auto old = reinterpret_cast<WNDPROC>(GetPropW(w, u"test-old-proc"));
    return CallWindowProcW(old, w, m, wp, lp);
}

TEST_F(ChildSets, SwitchingFromTheSecondSetToTheFirstShowsTheFirstBeforeHidingTheSecond) {
    want(0, TRUE);
    want(1, TRUE);
    sync();
    // Set one is shown and hidden beforehand, so its controls already exist and the switch
    // measured below is a plain show without a creation.
    want(0, FALSE);
    sync();
    HWND second = control(611);
    SetPropW(second, u"test-old-proc",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(second, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&loggingHide))));
    ScriptedType::log.clear();
    want(0, TRUE);
    want(1, FALSE);
    sync();
    const auto first = std::find(ScriptedType::log.begin(), ScriptedType::log.end(), "update 601");
    const auto hidden = std::find(ScriptedType::log.begin(), ScriptedType::log.end(), "hide 611");
    ASSERT_NE(first, ScriptedType::log.end());
    ASSERT_NE(hidden, ScriptedType::log.end());
    // Both iterators point into the same log, so the smaller one is the earlier entry. Set one
    // comes first because it stands first in the list, not because showing as such goes before
    // hiding.
    EXPECT_LT(first, hidden);
    const std::vector<LONG> ids = passedIds();
    const std::vector<LONG> expected = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 601, 602, 603};
    EXPECT_EQ(ids, expected) << "the page's items, then the first set's only";
    // RemovePropW returns the old procedure and clears the property in one step, and the window
    // gets its procedure back in the same statement.
    SetWindowLongPtrW(second, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropW(second, u"test-old-proc")));
}

TEST_F(ChildSets, RepaintingWithFlagOneRedrawsOnlyStaticsThatAreNotLeftAligned) {
    want(1, TRUE);
    want(2, TRUE);
    sync();
    // The hide that RepaintChildSets does before showing a control again serves as the sign that
    // the control was redrawn.
    for (LONG id : {611, 612, 622}) {
        HWND c = control(id);
        SetPropW(c, u"test-old-proc",
                 reinterpret_cast<HANDLE>(SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&loggingHide))));
    }
    ScriptedType::log.clear();
    RepaintChildSets(page, d, 1);
    EXPECT_EQ(ScriptedType::log, std::vector<std::string>{"hide 611"}) << "the centred static only";
    ScriptedType::log.clear();
    // Flag 0 drops the class test, so each visible control of the shown sets is redrawn, in set
    // order.
    RepaintChildSets(page, d, 0);
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"hide 611", "hide 612", "hide 622"}));
    for (LONG id : {611, 612, 622}) EXPECT_TRUE(shown(id)) << id;
    for (LONG id : {611, 612, 622}) {
        HWND c = control(id);
        SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropW(c, u"test-old-proc")));
    }
}

TEST_F(ChildSets, EveryPassRunsThePagesItemsThenEachShownSetsInOrderAndAnUnchangedPassAllocatesNothing) {
    want(0, TRUE);
    want(1, TRUE);
    sync();
    ScriptedType::log.clear();
    applyItems(page, d, windowDescription(page));
    std::vector<std::string> expected;
    for (LONG id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 601, 602, 603, 611, 612})
        expected.push_back("apply " + std::to_string(id));
    EXPECT_EQ(logOf("apply"), expected);
    // A message from a set's control reaches its item.
    ScriptedType::log.clear();
    // 611 belongs to set two, so the command arrives only if the combined list is used for
    // messages too.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(611, BN_CLICKED), reinterpret_cast<LPARAM>(control(611)));
    EXPECT_EQ(logOf("command"), std::vector<std::string>{"command 611"});

    const ItemSpan before = passed();
    // The pool is measured after a pass has already run, so the combined lists exist by now. The
    // five further passes must find them unchanged and return the same address, with 10 + 3 + 2 =
    // 15 items.
    const PoolWalk used = WalkPool();
    for (int i = 0; i < 5; ++i) {
        const ItemSpan again = passed();
        EXPECT_EQ(again.items, before.items);
        EXPECT_EQ(again.count, 15u);
    }
    EXPECT_EQ(WalkPool().usedBlocks, used.usedBlocks);
    EXPECT_EQ(WalkPool().usedBytes, used.usedBytes);
}

TEST_F(ChildSets, ClosingRaisesDestroyForEverySetWithAnEventIdAndDestroysItemsWhoseControlsExist) {
    want(0, TRUE);
    sync();
    // Set one is now hidden but created, set two shown, and set three will be allowed without ever
    // being shown, so the close meets all three cases.
    want(0, FALSE);
    want(1, TRUE);
    sync();
    EXPECT_EQ(SetChildSetAllowed(page, d, 2, TRUE), 1);  // allowed, never shown
    ScriptedType::log.clear();
    real->close();
    EXPECT_EQ(pageEvents(kSetOneEvent), (std::vector<LONG>{IE_CREATED, IE_DESTROY}));
    EXPECT_EQ(pageEvents(kSetThreeEvent), std::vector<LONG>{IE_DESTROY}) << "also a set never created";
    const std::vector<std::string> destroyed = logOf("destroy");
    // The items of hidden set one and of shown set two are destroyed along different paths; a
    // count of exactly 1 proves that neither path repeats the other.
    for (const char* line : {"destroy 601", "destroy 602", "destroy 603", "destroy 611", "destroy 612"})
        EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), line), 1) << line;
    EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "destroy 621"), 0) << "its controls never existed";
    EXPECT_TRUE(WalkPool().sound);
}

TEST_F(ChildSets, ASecondBuildOfTheStatesKeepsThemAndMakesNoSecondControls) {
    want(0, TRUE);
    sync();
    const HANDLE states = GetPropW(page, reinterpret_cast<LPCWSTR>(kChildSetsProperty));
    SendMessageW(sheet, kUpdateChangedMessage, reinterpret_cast<WPARAM>(page), reinterpret_cast<LPARAM>(d));
    pump();
    // The same handle means InitChildSets returned early and left the block alone. New states
    // would have created at 0, and the next showing would make a second control 601.
    EXPECT_EQ(GetPropW(page, reinterpret_cast<LPCWSTR>(kChildSetsProperty)), states);
    want(0, FALSE);
    sync();
    want(0, TRUE);
    sync();
    EXPECT_EQ(childrenWithId(601), 1);
    EXPECT_EQ(pageEvents(kSetOneEvent), std::vector<LONG>{IE_CREATED});
}

TEST_F(ChildSets, ASetOnARestrictedSheetStaysDisabled) {
    // The restricted mark is copied into the states when they are built, and InitChildSets keeps
    // states it finds. The old ones must therefore go before the flag can take effect.
    ReleaseChildSets(page, d);
    d->flags |= kRestrictedSheet;
    ASSERT_EQ(InitChildSets(page, d), 1);
    want(2, TRUE);
    want(0, TRUE);
    sync();
    for (LONG id : {601, 602, 603, 621, 622}) EXPECT_FALSE(enabled(id)) << id;
    // The second showing takes the path without creation, where showControl and the pass after the
    // item updates have to keep the controls disabled.
    want(0, FALSE);
    sync();
    want(0, TRUE);
    sync();
    for (LONG id : {601, 602, 603}) EXPECT_FALSE(enabled(id)) << id;
    picture("controls-child-sets-restricted");
    d->flags &= ~kRestrictedSheet;
}

TEST_F(ChildSets, DamagedTemplatesMakeNoControlsYetTheirItemsTakePart) {
    // The states copy the template ids when they are built, so they are released before the ids
    // change.
    ReleaseChildSets(page, d);
    sets[0].templateId = 440;  // cut short
    sets[1].templateId = 450;  // extended, version 2
    sets[2].templateId = 460;  // an unknown class ordinal beside a static
    ASSERT_EQ(InitChildSets(page, d), 1);
    // The release above raised IE_DESTROY for sets with an event id; clearing removes those
    // entries from the comparison.
    engine->host().events.clear();
    for (LONG i = 0; i < 3; ++i) want(i, TRUE);
    sync();
    EXPECT_EQ(control(641), nullptr);
    EXPECT_EQ(control(651), nullptr);
    EXPECT_EQ(control(661), nullptr);
    // One control that cannot be made leaves only its own slot empty. The rest of the template is
    // still built, so set three counts as created and raises its event.
    EXPECT_NE(control(662), nullptr);
    EXPECT_EQ(pageEvents(kSetOneEvent), std::vector<LONG>{}) << "no IE_CREATED without controls";
    EXPECT_EQ(pageEvents(kSetThreeEvent), std::vector<LONG>{IE_CREATED});
    // A set is marked shown even when its controls could not be made, so its items join the list:
    // 10 + 3 + 2 + 1 = 16.
    EXPECT_EQ(passed().count, 16u) << "the sets' items still take part";
}

TEST_F(ChildSets, AModelWithoutSetsGivesNoStates) {
    // The page is closed and opened again because the model's sets are read when the states are
    // built.
    real->close();
    engine->host().triggers = nullptr;
    open(400);
    EXPECT_EQ(GetPropW(page, reinterpret_cast<LPCWSTR>(kChildSetsProperty)), nullptr);
    EXPECT_EQ(SetChildSetAllowed(page, d, 0, TRUE), 0);
    // Without sets ExtendItemList hands back the page's own list, so the ten items remain.
    EXPECT_EQ(passed().count, 10u);
}

}  // namespace
}  // namespace uic::test
