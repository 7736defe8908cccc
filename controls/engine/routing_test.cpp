// Commands and notifications routed to their items, the list-1 warning and
// its undo, PSM_CHANGED, Defaults and the condition messages' answers.
#include "engine_test.h"

#include <dx/messagebox.h>
#include <win/prsht.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>

namespace uic::test {
namespace {

// Sends commands, notifications and Defaults requests to a page of scripted items and checks what
// comes out: the return value, the call log, the settings copies, the message boxes shown and the
// PSM_CHANGED messages that reach the owner window. The scripted handler plays the control's part
// by writing a setting and answering a result, and the routing code then decides whether to warn,
// undo, settle or tell the sheet. Message box answers must be scripted before the call that shows
// the box.
class Routing : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Scripted answers and recorded boxes outlive a test, so they are cleared on both sides of
        // it.
        dx::resetMessageBoxes();
        // A document sheet: the whole copy is the DEVMODE part the working
        // copy is compared over.
        sheet->sheet().session().document = 1;
        sheet->sheet().session().devmodeSize = kLength;
        owner = counter();
        d()->owner = owner;
    }
    void TearDown() override {
        dx::resetMessageBoxes();
        EngineTest::TearDown();
    }
    // PSM_CHANGED is sent rather than posted, so the count is final when the routing call returns.
    int changedSent() { return Counter::of(owner, PSM_CHANGED); }
    bool logged(const std::string& call) {
        return std::find(ScriptedType::log.begin(), ScriptedType::log.end(), call) != ScriptedType::log.end();
    }
    HWND owner = nullptr;
    ds::ConditionMessage warning{kAlways, 0, 0, MB_ICONWARNING};
    ds::ConditionMessageList warnings{1, &warning};
};

TEST_F(Routing, CancellingTheWarningRestoresAndReloads) {
    std::vector<ItemDescription> items{item(10, 0, codeAt(0))};
    ScriptedType::command = [](HWND, const ItemDescription*, PageData* data, INT) {
        setCurrentValue(data, codeAt(0), 5);
        return 1;
    };
    host().messages[0] = &warnings;
    // IDCANCEL is 2, the answer settleChange takes as undo. No sheet block is attached here, so a
    // nonzero result alone is enough to bring up the warning.
    dx::scriptMessageBoxAnswers({IDCANCEL});
    const PageDescription description = describe(items);
    HWND p = page(items);
    EXPECT_EQ(routeCommand(p, d(), 10, BN_CLICKED, 0, &description), 0);
    EXPECT_EQ(at(0), 0) << "the reference copy came back";
    EXPECT_TRUE(logged("update 10")) << "reloaded";
    EXPECT_EQ(changedSent(), 0);
    EXPECT_EQ(d()->flags & kChangedThisPass, 0u);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING | MB_OKCANCEL));
    EXPECT_EQ(boxes[0].owner, owner);
}

TEST_F(Routing, AcceptedChangesTellTheSheetOnlyWhenTheyDiffer) {
    const struct {
        bool restricted;
        LONG variant;
        LONG value;  // 0 is the working copy's
        int sent;
    } cases[] = {{false, 0, 5, 1}, {false, 0, 0, 0}, {true, 0, 5, 0}, {false, 1, 5, 0}};
    // The four rows are a real change, a reported change that leaves the value at 0, a restricted
    // sheet, and a variant other than 0. All of them settle and return 1; only the first one
    // notifies the owner.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.restricted << " " << c.variant << " " << c.value);
        Counter::counts.clear();
        std::vector<ItemDescription> items{item(10, 0, codeAt(0))};
        const LONG value = c.value;
        ScriptedType::command = [value](HWND, const ItemDescription*, PageData* data, INT) {
            setCurrentValue(data, codeAt(0), value);
            return 1;
        };
        // Assigns the whole flag word, so nothing a previous case left in it carries over.
        d()->flags = c.restricted ? kRestrictedSheet : 0;
        host().variant = c.variant;
        host().messages[0] = &warnings;
        dx::scriptMessageBoxAnswers({IDOK});
        const PageDescription description = describe(items);
        HWND p = page(items);
        EXPECT_EQ(routeCommand(p, d(), 10, BN_CLICKED, 0, &description), 1);
        EXPECT_EQ(changedSent(), c.sent);
        EXPECT_EQ(getReferenceValue(d(), codeAt(0)), c.value) << "settled";
        EXPECT_EQ(routeCommand(p, d(), 99, BN_CLICKED, 0, &description), 0) << "nobody owns it";
        set(0, 0);
        // Brings the reference copy back to 0 as well, so the next case starts from equal copies.
        settleCopies(d());
    }
}

TEST_F(Routing, AnAnswerOfMinusOneReloadsEveryItemFirst) {
    std::vector<ItemDescription> items{item(10, 0, codeAt(0)), item(11)};
    ScriptedType::command = [](HWND, const ItemDescription*, PageData* data, INT) {
        setCurrentValue(data, codeAt(0), 5);
        return -1;
    };
    const PageDescription description = describe(items);
    HWND p = page(items);
    EXPECT_EQ(routeCommand(p, d(), 10, BN_CLICKED, 0, &description), 1);
    // The reload runs before the warning is even asked, and it covers item 11, which had no part
    // in the command.
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"command 10", "update 10", "update 11"}));
    EXPECT_EQ(at(0), 5);
    // The reload has already settled the reference copy to 5. The message still goes out because
    // that decision compares with the working copy instead.
    EXPECT_EQ(changedSent(), 1);
}

TEST_F(Routing, ASheetBlockWithoutTheWarningOptionAsksNothing) {
    std::vector<ItemDescription> items{item(10, 0, codeAt(0))};
    ScriptedType::command = [](HWND, const ItemDescription*, PageData* data, INT) {
        setCurrentValue(data, codeAt(0), 5);
        return 1;
    };
    host().messages[0] = &warnings;
    HWND sheetWindow = counter();
    // The block sits on the parent window, so the page has to be a real child of it for the lookup
    // to succeed. If no block were found, the warning would be asked regardless of options.
    HGLOBAL block = attachSheetBlockTo(sheetWindow, SheetBlock{});
    HWND p = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, sheetWindow, nullptr, nullptr,
                             nullptr);
    CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, p, reinterpret_cast<HMENU>(UINT_PTR{10}),
                    nullptr, nullptr);
    const PageDescription description = describe(items);
    EXPECT_EQ(routeCommand(p, d(), 10, BN_CLICKED, 0, &description), 1);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
    // Option bit 2 is kWarnOnChange. The block is edited in place, and the same command now asks
    // once.
    editSheetBlock(block, [](SheetBlock& b) { b.options = 2; });
    set(0, 0);
    dx::scriptMessageBoxAnswers({IDOK});
    EXPECT_EQ(routeCommand(p, d(), 10, BN_CLICKED, 0, &description), 1);
    EXPECT_EQ(dx::shownMessageBoxes().size(), 1u);
    detachSheetBlockOf(sheetWindow, block);
}

TEST_F(Routing, AnUpDownBuddyTakesItsSendersNotification) {
    const struct {
        std::vector<LONG> ids;  // type 9 first, scripted after
        // Item 40 claims control 42 because 40 + 2 = 42, but gives way when the very next item has
        // id 42. In the second row the next item is 60, so item 40 takes the notification and the
        // search stops before item 42.
        bool scriptedHears;
    } cases[] = {{{40, 42}, true}, {{40, 60, 42}, false}};
    for (const auto& c : cases) {
        ScriptedType::log.clear();
        std::vector<ItemDescription> items;
        for (LONG id : c.ids) items.push_back(item(id));
        items[0].typeId = 9;
        const PageDescription description = describe(items);
        HWND p = page(items);
        // Routing picks the item by idFrom, the second field.
        NMHDR header{GetDlgItem(p, 42), 42, 0};
        routeNotify(p, d(), &header, &description);
        EXPECT_EQ(logged("notify 42"), c.scriptedHears) << c.ids.size();
    }
}

TEST_F(Routing, DefaultsReloadTheResettableCodesAndCopyWhatDiffers) {
    std::vector<SubListRecord> records(2);
    records[0].settingCode = codeAt(8);
    records[0].resetsToDefault = 1;
    records[1].settingCode = codeAt(12);
    // Items 10 and 12 are resettable, but item 12 names no setting, and item 13 contributes
    // through its records. That leaves codes 0 and 8 to be asked of the host.
    std::vector<ItemDescription> items{item(10, 0, codeAt(0)), item(11, 0, codeAt(4)), item(12), item(13)};
    items[0].resetsToDefault = 1;
    items[2].resetsToDefault = 1;
    items[3].typeId = 45;
    items[3].entryCount = 2;
    items[3].entries = records.data();
    host().canReload = 1;
    // Fills in more than was asked for: the 9 at offset 4 must not reach the settings, since item
    // 11 is not resettable.
    host().refill = [](BYTE* settings) {
        const LONG three = 3, nine = 9;
        std::memcpy(settings, &three, 4);
        std::memcpy(settings + 4, &nine, 4);
    };
    const void* handed = nullptr;
    ScriptedType::setDefault = [&](const ItemDescription*, PageData*, INT phase, const void* source) {
        handed = source;
        return phase != 0 ? 1 : 0;
    };
    const PageDescription description = describe(items);
    HWND p = page(items);
    EXPECT_EQ(restoreDefaults(p, d(), &description), 1);
    ASSERT_EQ(host().reloads.size(), 1u);
    EXPECT_EQ(host().reloads[0], (std::vector<LONG>{codeAt(0), codeAt(8)}));
    EXPECT_NE(handed, nullptr) << "the refilled buffer";
    EXPECT_EQ(at(0), 3);
    EXPECT_EQ(at(4), 0) << "not reset";
    EXPECT_EQ(changedSent(), 1);
    // The first call already copied the 3, so the same refill now changes nothing and no second
    // message is sent.
    EXPECT_EQ(restoreDefaults(p, d(), &description), 0) << "nothing differs now";
    EXPECT_EQ(changedSent(), 1);
}

TEST_F(Routing, DefaultsFromThePageRecordStayInsideTheCopies) {
    // Both items start at the last four bytes of the copies. One word fits there exactly, while
    // item 11's two words would run four bytes beyond the end.
    std::vector<ItemDescription> items{item(10, 0, codeAt(kLength - 4)), item(11, 0, codeAt(kLength - 4)),
                                       item(12, 6)};
    items[0].resetsToDefault = items[1].resetsToDefault = 1;
    items[1].settingWords = 2;  // one word past the end
    std::vector<BYTE> defaults(kLength, 0x11);
    PageRecord record{};
    record.defaults = defaults.data();
    d()->pageRecord = &record;
    // Starts out non-null so that the null check below proves a handler really ran.
    const void* handed = &record;
    ScriptedType::setDefault = [&](const ItemDescription* it, PageData*, INT phase, const void* source) {
        handed = source;
        return it->controlId == 12 ? 0 : phase != 0;
    };
    const PageDescription description = describe(items);
    HWND p = page(items);
    EXPECT_EQ(restoreDefaults(p, d(), &description), 1);
    EXPECT_EQ(handed, nullptr) << "the handlers get 0 as source";
    EXPECT_EQ(at(kLength - 4), 0x11111111);
    // The guards would show a write beyond the copies.
    EXPECT_TRUE(sheet->sheet().guardsIntact());
    // An event item whose first phase answered 0 counts, though nothing
    // differs from the working copy now that it is refreshed.
    std::memcpy(sheet->sheet().working().data(), currentCopy(d()), kLength);
    Counter::counts.clear();
    std::vector<ItemDescription> eventOnly{item(12, 6)};
    const PageDescription second = describe(eventOnly);
    EXPECT_EQ(restoreDefaults(p, d(), &second), 1);
    // The return value and the message answer different questions: the event item makes the call
    // count as done, yet with equal copies the sheet hears nothing.
    EXPECT_EQ(changedSent(), 0);
    d()->pageRecord = nullptr;
    EXPECT_EQ(restoreDefaults(p, d(), &second), 0) << "no default copy";
}

TEST_F(Routing, ConditionMessagesAnswerTheirListsDefaults) {
    for (int flag : {0, 1}) {
        // With no list set, the flag picks between 1 and 2, and list 1 maps it the opposite way
        // from lists 2 and 3.
        EXPECT_EQ(conditionMessage(d(), 1, flag), flag ? 1 : 2);
        EXPECT_EQ(conditionMessage(d(), 2, flag), flag ? 2 : 1);
        EXPECT_EQ(conditionMessage(d(), 3, flag), flag ? 2 : 1);
    }
    // The null condition never holds, and setting 0 is not 4, so the third entry is the first to
    // apply.
    ds::ConditionMessage entries[] = {{nullptr, 0, 0, 0}, {equals(0, 4), 0, 0, 0}, {kAlways, 0, 0, MB_YESNO}};
    ds::ConditionMessageList list{3, entries};
    // Lists are numbered from 1 and stored from 0, so index 2 is list 3.
    host().messages[2] = &list;
    dx::scriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(conditionMessage(d(), 3, 1), IDNO);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(dx::shownMessageBoxes()[0].type, static_cast<UINT>(MB_YESNO)) << "no OK and Cancel outside list 1";
    EXPECT_EQ(conditionMessage(d(), 4, 1), 2) << "no such list";
}

}  // namespace
}  // namespace uic::test
