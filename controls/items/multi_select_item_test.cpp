// The multiple-selection list item on a real sheet page: the host fills the
// shared buffer through the enumeration callback, the user selects with the
// mouse (SendInput), and the setting's words follow the selection order.
#include "items/builtin_types.h"
#include "items/item_test_support.h"
#include "items/multi_select_buffer.h"

#include <win/strings.h>
#include <win/user_controls.h>

#include <cstring>
#include <map>
#include <string>

namespace uic {
namespace {

// Runs two lists of the same type on one page against a scripted host, one with a "none" entry and
// room for three values, the other without it and with room for two. SetUp describes items and
// host lists before the page opens; openWithBuffer then allocates the shared buffer and loads the
// first list. Tests may change the entries, the host's answer or the working setting before that
// call. Results are checked in the list box, the buffer and the setting's words, which must agree.
constexpr LONG kFinishing = 700, kInserts = 710;
// The two settings lie 2048 bytes apart, and word i of each is at its code plus 4 * i.
const LONG kFinishingCode = test::codeAt(0), kInsertsCode = test::codeAt(2048);
const EntryPair kNoneEntry[] = {{9700, nullptr}};

// An empty name is handed to the item as a null pointer.
struct HostEntry {
    DWORD value;
    std::u16string name;
};

class MultiSelect : public test::ItemSheetTest {
protected:
    DWORD settingsLength() const override { return 4096; }
    void SetUp() override {
        test::ItemSheetTest::SetUp();
        // The last argument is the number of setting words, which is also the most lines that can
        // be selected.
        items = {test::itemOf(14, kFinishing, kFinishingCode, 3), test::itemOf(14, kInserts, kInsertsCode, 2)};
        items[0].entries = kNoneEntry;
        items[0].entryCount = 1;
        lists[kFinishing] = {{5, u"Staple"}, {6, u"Punch"}, {7, u"Fold"}, {8, u"Booklet"}, {9, u"Trim"}};
        lists[kInserts] = {{31, u"Front cover"}, {32, u"Back cover"}, {33, u"Tab sheets"}};
        // Plays the host for both events: the query gets queryAnswer, and the load gets the
        // entries of the control that asks. The counters show which of the two a load used.
        engine->host().slot = [this](UINT_PTR callback, void* record) -> LONG {
            auto* e = static_cast<EnumerationEvent*>(record);
            if (e->code == IE_QUERYLOAD) {
                ++queries;
                return queryAnswer;
            }
            if (e->code != IE_LOADVALUE || callback == 0) return 0;
            ++enumerations;
            auto take = reinterpret_cast<MultiSelectEntryFn>(callback);
            // The callback's answer is ignored and every entry offered, so it is the item that
            // must stop at its limit.
            for (const HostEntry& h : lists[e->controlId]) {
                MultiSelectEntryRecord r{h.value, h.name.empty() ? nullptr : h.name.c_str()};
                take(e, &r);
            }
            return 0;
        };
    }
    // The buffer has to exist before the first update. State 2 is checked in between, because the
    // load changes it.
    void openWithBuffer() {
        open(410);
        ASSERT_EQ(uiAllocMultiSelectBuffer(page), 1);
        buffer = static_cast<MultiSelectBuffer*>(d->multiSelection);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->state, 2);
        update(0);
    }
    LONG word(LONG code, int i) { return value(code + 4 * i); }
    std::vector<LONG> words(LONG code, int n) {
        std::vector<LONG> w;
        for (int i = 0; i < n; ++i) w.push_back(word(code, i));
        return w;
    }
    // Asks the list box and not the buffer, and gives the lines in list order, not in the order
    // they were selected.
    std::vector<LONG> selectedLines(LONG id) {
        std::vector<LONG> out;
        const LONG n = static_cast<LONG>(SendMessageW(control(id), LB_GETCOUNT, 0, 0));
        for (LONG j = 0; j < n; ++j)
            if (SendMessageW(control(id), LB_GETSEL, j, 0) > 0) out.push_back(j);
        return out;
    }
    // The item rectangle is in client coordinates and the click needs screen ones. The line must
    // be scrolled into view for the click to hit it.
    void clickLine(LONG id, LONG line) {
        RECT r{};
        SendMessageW(control(id), LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(control(id), &p);
        click(p);
    }
    void setWords(LONG code, std::vector<LONG> v) {
        for (size_t i = 0; i < v.size(); ++i) set(code + 4 * static_cast<LONG>(i), v[i]);
    }

    std::map<LONG, std::vector<HostEntry>> lists;
    LONG queryAnswer = 0;
    int queries = 0, enumerations = 0;
    MultiSelectBuffer* buffer = nullptr;
};

TEST_F(MultiSelect, SelectingBeyondTheMaximumDropsTheOldest) {
    openWithBuffer();
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(enumerations, 1);
    // Five host entries and the "none" line.
    EXPECT_EQ(SendMessageW(control(kFinishing), LB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{0})) << "an empty setting selects none";
    clickLine(kFinishing, 1);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{5, 0, 0}));
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{1})) << "another entry deselects none";
    clickLine(kFinishing, 2);
    clickLine(kFinishing, 3);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{5, 6, 7}));
    clickLine(kFinishing, 4);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{6, 7, 8}));
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{2, 3, 4}));
    picture("controls_multiselect_three");

    // "none" clears the others; another entry then deselects it.
    clickLine(kFinishing, 0);
    // "none" has the value 0, so choosing it stores the same words as an empty setting.
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{0, 0, 0}));
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{0}));
    picture("controls_multiselect_none");
    clickLine(kFinishing, 5);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{9, 0, 0}));
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{5}));
    // Deselecting the last one selects none and stores 0.
    clickLine(kFinishing, 5);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{0, 0, 0}));
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{0}));
    // Cleared so that the checks below see only what the next commands set.
    d->flags = 0;
    EXPECT_EQ(itemCommand(page, &items[0], d, kFinishing, LBN_SELCANCEL, 0), 0) << "nothing changed";
    EXPECT_EQ(d->flags & kChangedThisPass, 0u);
    set(kFinishingCode, 5);
    // The setting now says 5 while the list still shows "none"; the command writes the list's
    // state over it.
    EXPECT_EQ(itemCommand(page, &items[0], d, kFinishing, LBN_SELCANCEL, 0), 1) << "the setting follows the list";
    EXPECT_NE(d->flags & kChangedThisPass, 0u);
    EXPECT_EQ(word(kFinishingCode, 0), 0);
    EXPECT_EQ(itemCommand(page, &items[0], d, kFinishing, LBN_DBLCLK, 0), 0);
    EXPECT_EQ(uiFreeMultiSelectBuffer(page), 1);
    EXPECT_EQ(d->multiSelection, nullptr);
    EXPECT_EQ(itemCommand(page, &items[0], d, kFinishing, LBN_SELCHANGE, 0), 0) << "no buffer, no item";
}

TEST_F(MultiSelect, TheSettingSelectsUpToItsFirstZero) {
    // One byte sets a whole word here, since the rest is zero and the low byte comes first. Byte 8
    // is word 2, so the words are 5, 0, 7 and the 7 lies behind the end.
    engine->sheet().working()[0] = 5;
    engine->sheet().working()[8] = 7;
    openWithBuffer();
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{1}));
    EXPECT_EQ(buffer->selectionCount, 1);
    // A value no entry has is dropped, and leaves the setting at the next change.
    setWords(kFinishingCode, {99, 6, 0});
    update(0);
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{2}));
    // Loading drops 99 from the selection but does not write to the setting.
    EXPECT_EQ(word(kFinishingCode, 0), 99);
    clickLine(kFinishing, 3);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{6, 7, 0}));
}

TEST_F(MultiSelect, TheHostsAnswerToTheQueryKeepsTheEntries) {
    // A nonzero answer to the very first query means no enumeration at all, although the buffer
    // has no entries yet.
    queryAnswer = 1;
    openWithBuffer();
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(enumerations, 0) << "a nonzero answer only reselects";
    EXPECT_EQ(buffer->state, 1);
    queryAnswer = 0;
    update(0);
    EXPECT_EQ(enumerations, 1);
    EXPECT_EQ(SendMessageW(control(kFinishing), LB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(buffer->state, 1);
    queryAnswer = 1;
    setWords(kFinishingCode, {8, 5, 0});
    update(0);
    EXPECT_EQ(enumerations, 1);
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{1, 4}));
    // Line order cannot show which value came first, so the buffer is checked: 8 was stored before
    // 5.
    EXPECT_EQ(buffer->selectedValues[0], 8) << "the setting's order";
    EXPECT_EQ(buffer->topIndex, 1);
}

TEST_F(MultiSelect, EntriesAreCutAtTheirLimits) {
    lists[kFinishing].clear();
    // The "none" entry takes one of the 256 places, so values 1 to 255 fit and the last 45 are
    // refused.
    for (DWORD v = 1; v <= 300; ++v) lists[kFinishing].push_back({v, u"Entry " + std::u16string(1, u'a' + v % 26)});
    // Host entry 3 becomes buffer entry 4, behind "none". Its 60 characters are cut to 41.
    lists[kFinishing][3].name = std::u16string(60, u'x');
    lists[kFinishing][4].name.clear();  // a null name
    openWithBuffer();
    EXPECT_EQ(buffer->entryCount, 256);
    EXPECT_EQ(SendMessageW(control(kFinishing), LB_GETCOUNT, 0, 0), 256);
    EXPECT_EQ(lstrlenW(buffer->entries[4].name), 41);
    EXPECT_EQ(SendMessageW(control(kFinishing), LB_GETTEXTLEN, 4, 0), 41);
    EXPECT_EQ(lstrlenW(buffer->entries[5].name), 0);
    EXPECT_EQ(buffer->entries[255].value, 255);
}

// 300 words of matching values: at most 256 selections, nothing written
// past the setting.
TEST_F(MultiSelect, ManyWordsOverflowNothing) {
    lists[kFinishing].clear();
    for (DWORD v = 1; v <= 255; ++v) lists[kFinishing].push_back({v, u"Entry"});
    items[0].settingWords = 300;
    for (LONG i = 0; i < 300; ++i) {
        // Values repeat after 255, so word 255 holds 1 again and the setting has more words than
        // there are distinct entries.
        const LONG v = 1 + i % 255;
        std::memcpy(engine->sheet().working().data() + 4 * i, &v, sizeof v);
    }
    const LONG guard = 0x5A5A5A5A;
    // 300 words end at byte 1200, so the guard sits directly behind the setting.
    std::memcpy(engine->sheet().working().data() + 1200, &guard, sizeof guard);
    openWithBuffer();
    EXPECT_LE(buffer->selectionCount, 256);
    clickLine(kFinishing, 1);
    EXPECT_EQ(value(kFinishingCode + 1200), guard);
    // A selection holds at most 256 values, so the last word has none to store and must be
    // cleared.
    EXPECT_EQ(word(kFinishingCode, 299), 0);
}

TEST_F(MultiSelect, TwoItemsKeepTheirOwnEntries) {
    openWithBuffer();
    // Loading the second item refills the shared buffer, which takes it away from the first; the
    // next update takes it back.
    update(1);
    EXPECT_EQ(SendMessageW(control(kInserts), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(buffer->filledBy, &items[1]);
    update(0);
    EXPECT_EQ(SendMessageW(control(kFinishing), LB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(buffer->filledBy, &items[0]);
    // The buffer holds the other list's entries at this point, so the command must refill it
    // before it can find the value 33.
    clickLine(kInserts, 2);
    EXPECT_EQ(words(kInsertsCode, 2), (std::vector<LONG>{33, 0}));
    clickLine(kFinishing, 2);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{6, 0, 0}));
    clickLine(kInserts, 0);
    EXPECT_EQ(words(kInsertsCode, 2), (std::vector<LONG>{33, 31}));
    picture("controls_multiselect_two_lists");
    // The page edits its own copy; the sheet's working setting changes only with OK.
    EXPECT_EQ(workingValue(2048), 0);
    pressOk();
    EXPECT_EQ(workingValue(0), 6);
    EXPECT_EQ(workingValue(4), 0);
    EXPECT_EQ(workingValue(2048), 33);
    EXPECT_EQ(workingValue(2052), 31);
}

TEST_F(MultiSelect, DefaultsAndTheEntriesWithoutASheet) {
    items[0].resetsToDefault = 1;
    const LONG defaults[] = {7, 9, 0};
    std::memcpy(engine->sheet().defaults().data(), defaults, sizeof defaults);
    openWithBuffer();
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 1, nullptr), 0);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, nullptr), 1);
    EXPECT_EQ(words(kFinishingCode, 3), (std::vector<LONG>{7, 9, 0}));
    // The setting already equals the defaults, so the second reset reports no change.
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, nullptr), 0);
    update(0);
    EXPECT_EQ(selectedLines(kFinishing), (std::vector<LONG>{3, 5}));

    // A plain window has no page data, so both calls must answer 0.
    HWND alone = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(uiAllocMultiSelectBuffer(alone), 0);
    EXPECT_EQ(uiFreeMultiSelectBuffer(alone), 0);
    EXPECT_EQ(uiAllocMultiSelectBuffer(nullptr), 0);
    DestroyWindow(alone);
    EXPECT_EQ(kItemTypeTable[14].ownsControl, nullptr);
}

}  // namespace
}  // namespace uic
