// Per-sheet overrides through UIFuncTable entries 22-30 on a fixture sheet:
// texts, entry lists and sub-lists edited against a model, the setting scan
// and the watch lists it builds, and the memory ring freed with the sheet.
#include "engine/engine_test.h"

#include <win/user_windows.h>

#include <cstring>
#include <string>

namespace uic::test {
namespace {

// Each test edits through top, a window that carries the fixture's page data as a property, and
// reads the result back through d().
class Overrides : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        top = counter();
        // This property ties top to the sheet; a window without it is refused by the edit calls,
        // as the text test shows with its second window.
        SetPropW(top, reinterpret_cast<LPCWSTR>(kPageDataProperty), d());
    }
    void TearDown() override {
        // Removed before the base class tears down, so the window doesn't keep a pointer to page
        // data that is on its way out.
        RemovePropW(top, reinterpret_cast<LPCWSTR>(kPageDataProperty));
        EngineTest::TearDown();
    }
    // The host's one page (template 100) with these items.
    void hostPage(const std::vector<ItemDescription>& items) {
        // Items, page description and page list are members because each points into the one
        // before; they must all stay in place while the test runs.
        hostItems = items;
        pages.assign(1, describe(hostItems, 100));
        list = ds::PageList{1, pages.data(), 0, 0, 0, 0, 0};
        host().pages = &list;
    }
    // Reads through pageItems, as a reader of the page would, so before the first edit it returns
    // the host's item and afterwards the copy.
    const ItemDescription* overridden(LONG controlId) {
        const ItemSpan span = pageItems(d(), &pages[0]);
        for (DWORD i = 0; i < span.count; ++i)
            if (span.items[i].controlId == controlId) return &span.items[i];
        return nullptr;
    }
    // Compares values only; the pairs' conditions are left out.
    std::vector<LONG> values(const EntryPair* pairs, DWORD count) {
        std::vector<LONG> v;
        for (DWORD i = 0; i < count; ++i) v.push_back(pairs[i].value);
        return v;
    }
    std::u16string text(UINT id) { return loadSheetText(d(), nullptr, id, 0); }

    HWND top = nullptr;
    std::vector<ItemDescription> hostItems;
    std::vector<PageDescription> pages;
    ds::PageList list{};
};

TEST_F(Overrides, TextsAreTheSheetsOwnCopies) {
    std::u16string caller = u"Draft";
    EXPECT_EQ(uiAddTextOverride(top, 700, caller.c_str()), 1);
    EXPECT_EQ(uiAddTextOverride(top, 700, u"Second"), 0) << "the first stays";
    // The string is overwritten, shrunk and replaced, so an override that had kept the caller's
    // pointer would no longer read Draft.
    caller.assign(100, u'x');
    caller.shrink_to_fit();
    caller = std::u16string();
    EXPECT_EQ(text(700), u"Draft") << "the caller's buffer is gone";
    WCHAR buffer[kTextBufferLength];
    // Five characters and the terminator at two bytes each: (5 + 1) * 2 = 12.
    EXPECT_EQ(overrideText(d(), 700, buffer), 12u) << "bytes with the terminator";
    EXPECT_EQ(uiAddTextOverride(top, 701, nullptr), 0);
    // A null text means remove: with no override there is nothing to do and the result is 0, while
    // further down the same call on an existing one returns 1.
    EXPECT_EQ(uiSetTextOverride(top, 702, nullptr), 0) << "none and null: nothing";
    EXPECT_EQ(uiSetTextOverride(top, 702, u"New"), 1);
    EXPECT_EQ(uiSetTextOverride(top, 702, u"Newer"), 1);
    EXPECT_EQ(text(702), u"Newer");
    EXPECT_EQ(uiSetTextOverride(top, 702, nullptr), 1);
    EXPECT_EQ(findTextOverride(d(), 702), nullptr);
    EXPECT_EQ(uiRemoveTextOverride(top, 702), 0) << "missing";
    EXPECT_EQ(uiRemoveTextOverride(top, 700), 1);
    EXPECT_EQ(text(700), u"") << "the string table's text again";
    // A text over the limit is accepted and cut to kMaxOverrideChars rather than refused.
    const std::u16string longText(5000, u'a');
    EXPECT_EQ(uiAddTextOverride(top, 703, longText.c_str()), 1);
    EXPECT_EQ(text(703).size(), kMaxOverrideChars);
    HWND alone = counter();
    EXPECT_EQ(uiAddTextOverride(alone, 704, u"x"), 0) << "no sheet";
}

// Applies every edit to a plain vector as well and compares the two after each step, while the
// host's array must keep 1, 2, 3.
TEST_F(Overrides, OwnListEditsFollowTheModelAndLeaveTheHostsArray) {
    const EntryPair hostPairs[] = {{1, nullptr}, {2, nullptr}, {3, nullptr}};
    ItemDescription it = item(10);
    it.entryCount = 3;
    it.entries = hostPairs;
    hostPage({it, item(11)});
    std::vector<LONG> model{1, 2, 3};
    // A failed ASSERT leaves only this lambda, not the test, so the step name shows where things
    // went wrong.
    auto check = [&](const char* step) {
        const ItemDescription* o = overridden(10);
        ASSERT_NE(o, nullptr) << step;
        EXPECT_EQ(values(static_cast<const EntryPair*>(o->entries), o->entryCount), model) << step;
    };
    LONG next = 100;
    // Position -1 appends and 0 goes to the front. By the time 5 is used the list has six pairs,
    // so it inserts before the last one. The result is 101, 1, 2, 102, 3, 103, 100.
    for (LONG position : {-1, 0, 3, 5}) {
        const EntryPair e{next, nullptr};
        EXPECT_EQ(uiInsertListEntry(top, 100, 10, 0, position, &e), 1);
        const auto at = position >= 0 && position < static_cast<LONG>(model.size()) ? model.begin() + position : model.end();
        model.insert(at, next++);
        check("insert");
    }
    // Changes put 104, 105 and 106 at positions 0, 2 and 3, giving 104, 1, 105, 106, 3, 103, 100.
    for (LONG position : {0, 2, 3}) {
        const EntryPair e{next, nullptr};
        EXPECT_EQ(uiChangeListEntry(top, 100, 10, 0, position, &e), 1);
        model[static_cast<size_t>(position)] = next++;
        check("change");
    }
    const EntryPair outside{1, nullptr};
    // The position equal to the size is the first one outside; an insert would append there, but a
    // change has nothing to replace.
    EXPECT_EQ(uiChangeListEntry(top, 100, 10, 0, static_cast<LONG>(model.size()), &outside), 0);
    // The first two removals leave five pairs, so position 5 is just past the end: the call
    // returns 1 and the model stays the same.
    for (LONG position : {1, 3, 5}) {
        EXPECT_EQ(uiRemoveListEntry(top, 100, 10, 0, position), 1);
        if (position < static_cast<LONG>(model.size())) model.erase(model.begin() + position);
        check("remove");
    }
    EXPECT_EQ(uiRemoveListEntry(top, 100, 10, 0, 9), 1) << "past the end: done, unchanged";
    check("remove past the end");
    EXPECT_EQ(values(hostPairs, 3), (std::vector<LONG>{1, 2, 3}));
    // The host's item must still point at its own array, which shows that the edits went to a copy
    // of the item as well as of the pairs.
    EXPECT_EQ(hostItems[0].entries, hostPairs);
    EXPECT_EQ(uiInsertListEntry(top, 100, 99, 0, 0, &outside), 0) << "no such control";
    EXPECT_EQ(uiInsertListEntry(top, 555, 10, 0, 0, &outside), 0) << "no such page";
}

TEST_F(Overrides, OwnListOfThreeLosesItsPairsOneByOne) {
    const EntryPair hostPairs[] = {{1, nullptr}, {2, nullptr}, {3, nullptr}};
    // Position 1 is inside the three pairs, 3 is just past the end and 5 is well past it; the last
    // two must succeed without changing anything.
    const struct {
        LONG position;
        std::vector<LONG> left;
    } cases[] = {{1, {1, 3}}, {3, {1, 2, 3}}, {5, {1, 2, 3}}};
    LONG control = 20;
    std::vector<ItemDescription> items;
    // Three controls share one host array, so each case starts from 1, 2, 3 and would show it if
    // an earlier removal had reached the shared pairs.
    for (size_t i = 0; i < 3; ++i) {
        items.push_back(item(control + static_cast<LONG>(i)));
        items.back().entryCount = 3;
        items.back().entries = hostPairs;
    }
    hostPage(items);
    for (const auto& c : cases) {
        EXPECT_EQ(uiRemoveListEntry(top, 100, control, 0, c.position), 1);
        const ItemDescription* o = overridden(control++);
        EXPECT_EQ(values(static_cast<const EntryPair*>(o->entries), o->entryCount), c.left) << c.position;
    }
}

// Sub-list numbers start at 1 because 0 means the own list. Inserting at 0 in the first record
// gives 9, 1 and changing position 1 in the second gives 2, 9.
TEST_F(Overrides, SubListsCountFromOneAndGetWatchListsOfTheirOwn) {
    const EntryPair first[] = {{1, nullptr}};
    const EntryPair second[] = {{2, nullptr}, {3, nullptr}};
    SubListRecord records[2]{};
    records[0].pairCount = 1;
    records[0].pairs = first;
    records[1].pairCount = 2;
    records[1].pairs = second;
    records[1].condition = equals(16, 1);
    ItemDescription it = item(10);
    // With this type the entries are SubListRecord, so entryCount 2 counts records, not pairs.
    it.typeId = 45;
    it.entryCount = 2;
    it.entries = records;
    hostPage({it});
    // The pair brings a condition on the setting at offset 20, so inserting it must also add that
    // setting to the watch lists.
    const EntryPair e{9, equals(20, 2)};
    EXPECT_EQ(uiInsertListEntry(top, 100, 10, 1, 0, &e), 1) << "the first record";
    EXPECT_EQ(uiChangeListEntry(top, 100, 10, 2, 1, &e), 1) << "the second";
    EXPECT_EQ(uiChangeListEntry(top, 100, 10, 2, 2, &e), 0) << "outside its pairs";
    // Differs from the own list, where a removal past the end returns 1.
    EXPECT_EQ(uiRemoveListEntry(top, 100, 10, 2, 7), 0) << "outside a sub-list's pairs";
    EXPECT_EQ(uiInsertListEntry(top, 100, 10, 3, 0, &e), 0) << "no third record";
    const ItemDescription* o = overridden(10);
    const auto* copy = static_cast<const SubListRecord*>(o->entries);
    ASSERT_NE(copy, records);
    EXPECT_EQ(values(copy[0].pairs, copy[0].pairCount), (std::vector<LONG>{9, 1}));
    EXPECT_EQ(values(copy[1].pairs, copy[1].pairCount), (std::vector<LONG>{2, 9}));
    ASSERT_NE(copy[1].watchList, nullptr);
    // The record's own condition on 16 comes first, then the condition of its changed pair on 20,
    // and -1 ends the list.
    EXPECT_EQ(std::vector<LONG>(copy[1].watchList, copy[1].watchList + 3), (std::vector<LONG>{codeAt(16), codeAt(20), -1}));
    ASSERT_NE(o->watchList, nullptr);
    // The item's list covers both records in order: 20 from the first record's new pair, then 16
    // from the second record. The second use of 20 is not repeated.
    EXPECT_EQ(std::vector<LONG>(o->watchList, o->watchList + 3), (std::vector<LONG>{codeAt(20), codeAt(16), -1}));
    EXPECT_EQ(records[0].pairCount, 1u) << "the host's records untouched";
    // The new watch lists belong to the copied records; the host's record still has none.
    EXPECT_EQ(records[1].watchList, nullptr);
}

TEST_F(Overrides, TheScanCollectsWhatTheInterpreterReads) {
    const LONG a = codeAt(4), b = codeAt(8), c = static_cast<LONG>(0x4000 | 12);
    // Each case gives a rule's words and the setting codes expected from them, in order of first
    // use. Plain numbers such as 1, 3 and 5 are not collected, and neither is the word that
    // follows -41 or -43. So in -41, -10, a the -10 is an operand and doesn't end the scan.
    const struct {
        std::vector<LONG> words;
        std::vector<LONG> codes;
    } cases[] = {
        {{a, 1, -1, -10}, {a}},
        {{5, -22, b, -10}, {b}},
        {{-13, a, 3, -6, -10}, {a}},
        {{-41, -10, a, -1, -10}, {a}},
        {{-41, static_cast<LONG>(0x8000), b, -1, -10}, {b}},
        {{-43, a, b, -10}, {b}},
        {{a, b, a, c, -4, -31, -42, -10, c}, {a, b, c}},
        {{a, -11, b}, {a, b}},  // no end word: the length ends it
        {{-22}, {}},
    };
    for (const auto& k : cases) {
        const ds::RuleProgram* program = rule(k.words);
        LONG list[16];
        std::vector<LONG> want = k.codes;
        // The scan closes its list with -1 and counts it in the result, so one code gives a size
        // of 2.
        want.push_back(-1);
        ASSERT_EQ(collectSettingCodes(program, list, 16, TRUE), want.size());
        EXPECT_EQ(std::vector<LONG>(list, list + want.size()), want) << k.words.size();
    }
    LONG list[4];
    // Three codes with a listed twice, plus the closing -1, make 4 and fill the array exactly.
    EXPECT_EQ(collectSettingCodes(rule({a, b, a, -10}), list, 4, FALSE), 4u) << "duplicates kept without deduplication";
    // A null program and kAlways read no setting, so the list holds only its end mark.
    EXPECT_EQ(collectSettingCodes(nullptr, list, 4, TRUE), 1u);
    EXPECT_EQ(collectSettingCodes(kAlways, list, 4, TRUE), 1u);
    std::vector<LONG> many;
    for (LONG i = 0; i < 1100; ++i) many.push_back(codeAt(static_cast<DWORD>(i)));
    many.push_back(-10);
    // The buffer has room for all 1100 different codes, so it is kMaxCollectedCodes and not the
    // buffer that stops the scan; the end mark comes on top of that limit.
    std::vector<LONG> big(2000);
    EXPECT_EQ(collectSettingCodes(rule(many), big.data(), 2000, TRUE), kMaxCollectedCodes + 1);
    EXPECT_EQ(big[kMaxCollectedCodes], -1);
}

TEST_F(Overrides, AHideConditionOnTwoSettingsHidesOnEitherChange) {
    hostPage({item(10), item(11)});
    // True when the setting at offset 0 or the one at offset 4 is 1, so the item has to watch
    // both.
    const ds::RuleProgram* either = rule({codeAt(0), 1, -1, codeAt(4), 1, -1, -4, -10});
    EXPECT_EQ(uiSetItemHideCondition(top, 100, 10, 0, either), 1);
    EXPECT_EQ(uiSetItemHideCondition(top, 100, 12, 0, either), 0) << "no such item";
    EXPECT_EQ(hostItems[0].hideCondition, nullptr) << "the host's item untouched";
    // The window is built after the edit but from the host's items; the condition reaches it only
    // when the update looks up the override.
    HWND p = page(hostItems);
    for (DWORD offset : {0u, 4u}) {
        // The first pass hides the control, so it is shown again and the settings are zeroed and
        // settled; each pass then has exactly one changed setting.
        ShowWindow(GetDlgItem(p, 10), SW_SHOW);
        std::memset(currentCopy(d()), 0, kLength);
        settleCopies(d());
        set(offset, 1);
        ScriptedType::log.clear();
        updateChangedItems(p, d(), &pages[0]);
        // Item 11 has no condition on these settings and must not appear in the log.
        EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"update 10"})) << offset;
        EXPECT_EQ(isWindowShown(GetDlgItem(p, 10)), 0) << offset;
    }
    ASSERT_TRUE(dx::saveWindowPng(p, (pictureDir() / "controls_override_hide_condition.png").string()));
}

TEST_F(Overrides, ConditionsTrueHideAndDisableAtTheNextRefresh) {
    hostPage({item(10), item(11), item(12)});
    EXPECT_EQ(uiSetItemConditionsTrue(top, 100, 11), 1);
    // The condition holds while the setting at offset 0 is 0, which disables item 12 without
    // hiding it.
    EXPECT_EQ(uiSetItemDisableCondition(top, 100, 12, 0, equals(0, 0)), 1);
    HWND p = page(hostItems);
    EXPECT_EQ(isWindowShown(GetDlgItem(p, 11)), 1) << "nothing refreshes at once";
    // The edits alone leave the window as it was; reloading applies the conditions.
    reloadItems(p, d(), &pages[0]);
    EXPECT_EQ(isWindowShown(GetDlgItem(p, 11)), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 11)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 12)));
    // Item 10 was not edited and shows that the reload doesn't disable everything.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, 10)));
    ASSERT_TRUE(dx::saveWindowPng(p, (pictureDir() / "controls_override_conditions_true.png").string()));
}

TEST_F(Overrides, ATriggeredDialogsItemsAreEditableToo) {
    hostPage({item(10)});
    std::vector<ItemDescription> dialogItems{item(40), item(41)};
    // Template 500 is in the trigger list and not among the pages, so the lookup has to go on past
    // the page list to find it.
    std::vector<PageDescription> triggers{describe(dialogItems, 500)};
    const ds::DialogTriggerList triggerList{1, triggers.data(), 0, nullptr};
    host().triggers = &triggerList;
    EXPECT_EQ(uiSetItemConditionsTrue(top, 500, 41), 1);
    const ItemSpan span = pageItems(d(), &triggers[0]);
    ASSERT_EQ(span.count, 2u);
    EXPECT_NE(span.items, dialogItems.data()) << "the override copy";
    EXPECT_EQ(span.items[1].hideCondition, kAlways);
    EXPECT_EQ(dialogItems[1].hideCondition, nullptr);
    // Comparing pointers shows that editing the dialog made no copy of the page: its items are
    // still the host's own array.
    EXPECT_EQ(pageItems(d(), &pages[0]).items, hostItems.data()) << "the page without an override";
}

TEST_F(Overrides, TheTreeKeepsKindsApartAndTheRingGoesWithTheSheet) {
    // Counts the pool's used blocks before anything is added, so that the count at the end can
    // show a leaked node or ring block.
    const PoolWalk before = WalkPool();
    // A local variable will do as data, because the table stores the address without reading or
    // freeing it.
    int payload = 0;
    for (LONG id = 0; id < 200; ++id) {
        // Both kinds use ids 0 to 199, so a lookup that ignored the kind would refuse the second
        // add or find the wrong entry.
        EXPECT_EQ(addOverride(d(), kItemListOverride, id, &payload, 1), 1);
        EXPECT_EQ(addOverride(d(), kTextOverride, id, &payload, 2), 1);
    }
    EXPECT_EQ(addOverride(d(), kTextOverride, 5, &payload, 2), 0);
    // Removes the 100 even text ids; the odd ones and all 200 list entries must still be found
    // after the tree has rebalanced.
    for (LONG id = 0; id < 200; id += 2) EXPECT_EQ(removeOverride(d(), kTextOverride, id), 1);
    for (LONG id = 0; id < 200; ++id) {
        EXPECT_NE(findOverride(d(), kItemListOverride, id), nullptr) << id;
        EXPECT_EQ(findOverride(d(), kTextOverride, id) != nullptr, id % 2 == 1) << id;
    }
    EXPECT_EQ(removeOverride(d(), kTextOverride, 0), 0);
    // A size of 0 still gives a usable non-null pointer, as the header alone makes a block.
    void* blocks[3] = {ringAlloc(10, d()), ringAlloc(0, d()), ringAlloc(4000, d())};
    for (void* b : blocks) ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<BYTE*>(blocks[2])[3999], 0) << "zeroed";
    // Frees the middle block, so its two neighbours must be linked to each other for freeOverrides
    // to reach both.
    ringFree(blocks[1]);
    // Releases the 300 nodes still in the tree, the two remaining ring blocks and the sentinel.
    freeOverrides(d());
    const PoolWalk after = WalkPool();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.usedBlocks, before.usedBlocks) << "every node and block freed";
}

}  // namespace
}  // namespace uic::test
