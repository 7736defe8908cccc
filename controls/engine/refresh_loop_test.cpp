// The refresh loop over scripted items: cascades settle, the repeat flag
// buys one pass, an oscillating pair stops at the limit, listeners hear
// once, and a triggered dialog's changes refresh the items.
#include "engine_test.h"

#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>

namespace uic::test {
namespace {

// Drives refreshLoop over items whose refreshes are scripted, then reads the outcome from the call
// log, the settings copies and a counting listener window. A setting moved away from the reference
// copy gives the loop its first work, except where the need to refresh is itself scripted. The
// scripts sit in statics of ScriptedType, so a test sets them before it runs the loop. A listener
// is reached only through the sheet block attached to the page.
class RefreshLoop : public EngineTest {
protected:
    // Matches whole log entries, so "refresh 1" would not count a "refresh 10", and updates of the
    // same control stay out.
    int refreshes(LONG controlId) {
        const std::string call = "refresh " + std::to_string(controlId);
        return static_cast<int>(std::count(ScriptedType::log.begin(), ScriptedType::log.end(), call));
    }
    // A sheet block on the page with one listener that counts.
    HWND listen(HWND p) {
        HWND listener = counter();
        SheetBlock block{};
        block.listeners[0] = listener;
        // TearDown can detach only the one block remembered here, so a test calls this at most
        // once.
        blockWindow = p;
        blockMemory = attachSheetBlockTo(p, block);
        return listener;
    }
    void TearDown() override {
        if (blockMemory) detachSheetBlockOf(blockWindow, blockMemory);
        EngineTest::TearDown();
    }
    HWND blockWindow = nullptr;
    HGLOBAL blockMemory = nullptr;
};

// Settings 0 -> 4 -> 8: each item copies the setting it watches into the
// next, listed from the end so that each step needs a pass of its own.
TEST_F(RefreshLoop, ACascadeSettlesAndEveryPassHasOneDeferredPositioning) {
    std::vector<ItemDescription> items{item(30), item(20), item(10)};
    items[0].watchList = watch({codeAt(8)});
    items[1].watchList = watch({codeAt(4)});
    items[2].watchList = watch({codeAt(0)});
    std::vector<HDWP> seen;
    // Pass 1 refreshes item 10 alone, which puts 5 at 4. Pass 2 adds item 20, which puts 5 at 8.
    // Pass 3 adds item 30 and writes only equal values, so the copy matches its snapshot and the
    // loop ends. A moved setting keeps its watcher refreshing in later passes because the
    // reference copy is settled only after the last one.
    ScriptedType::refresh = [&](HWND, const ItemDescription* it, PageData* data) {
        EXPECT_NE(data->deferred, nullptr);
        seen.push_back(data->deferred);
        if (it->controlId == 10) write(data, 4, getCurrentValue(data, codeAt(0)));
        if (it->controlId == 20) write(data, 8, getCurrentValue(data, codeAt(4)));
        return 1;
    };
    const PageDescription description = describe(items);
    HWND p = page(items);
    HWND listener = listen(p);
    set(0, 5);
    refreshLoop(p, d(), &description);
    EXPECT_EQ(at(8), 5);
    EXPECT_EQ(refreshes(30), 1) << "once its setting moved";
    EXPECT_EQ(refreshes(10), 3) << "three passes, the last changing nothing";
    EXPECT_EQ(std::memcmp(referenceCopy(d()), currentCopy(d()), kLength), 0) << "settled";
    EXPECT_EQ(d()->deferred, nullptr);
    EXPECT_EQ(Counter::of(listener, kSettingsChangedMessage), 1);
    EXPECT_EQ((Counter::wparams[{listener, kSettingsChangedMessage}]), (std::vector<WPARAM>{0}));
    EXPECT_EQ((Counter::lparams[{listener, kSettingsChangedMessage}]),
              (std::vector<LPARAM>{reinterpret_cast<LPARAM>(currentCopy(d()))}))
        << "the listener is handed the current settings copy";
    // Passes of 1, 2 and 3 refreshes, each with one handle for all of them.
    ASSERT_EQ(seen.size(), 6u);
    // Entry 0 is pass 1, entries 1 and 2 are pass 2, and 3 to 5 are pass 3. Handles are compared
    // only within a pass, since a later pass may be given an equal one.
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_EQ(seen[3], seen[4]);
    EXPECT_EQ(seen[4], seen[5]);
}

TEST_F(RefreshLoop, TheRepeatFlagBuysExactlyOnePass) {
    for (bool repeat : {false, true}) {
        ScriptedType::log.clear();
        std::vector<ItemDescription> items{item(10)};
        items[0].watchList = watch({codeAt(0)});
        bool asked = false;
        ScriptedType::refresh = [&](HWND, const ItemDescription*, PageData* data) {
            data->flags |= kChangedThisPass;  // wrote a setting, but the same value
            if (repeat && !asked) data->flags |= kRepeatRefresh;
            asked = true;
            return 1;
        };
        const PageDescription description = describe(items);
        HWND p = page(items);
        set(0, 1);
        // The first round settles the reference copy to 1, so without this the second round would
        // find no difference and refresh nothing.
        setReferenceValue(d(), codeAt(0), 0);
        refreshLoop(p, d(), &description);
        EXPECT_EQ(refreshes(10), repeat ? 2 : 1) << repeat;
        EXPECT_EQ(d()->flags & kRepeatRefresh, 0u);
    }
}

TEST_F(RefreshLoop, TwoRulesUndoingEachOtherStopAtTheLimit) {
    std::vector<ItemDescription> items{item(10), item(20)};
    ScriptedType::needsRefresh = [](const ItemDescription*, PageData*) -> BOOL { return TRUE; };
    // Each pass has a net effect of -1, for example 0 to 1 to -1, so the copy differs from its
    // snapshot every time. Steps that cancelled out would end the loop after one pass.
    ScriptedType::refresh = [](HWND, const ItemDescription* it, PageData* data) {
        const LONG v = getCurrentValue(data, codeAt(0));
        write(data, 0, it->controlId == 10 ? v + 1 : v - 2);
        return 1;
    };
    const PageDescription description = describe(items);
    HWND p = page(items);
    refreshLoop(p, d(), &description);
    EXPECT_EQ(refreshes(20), kRefreshPassLimit) << "stopped at the limit";
    // Reaching the limit ends only the passes; the loop still goes on to settle the copies.
    EXPECT_EQ(std::memcmp(referenceCopy(d()), currentCopy(d()), kLength), 0);
}

// A template with no controls; the dialog changes a setting and ends.
struct TriggerDialog {
    // The dialog procedure's lParam carries the trigger, so the page data has to reach it through
    // a static.
    static inline PageData* sheet = nullptr;
    static inline std::vector<LPARAM> opened;
    static inline int freed = 0;
    static inline std::vector<WORD> words;
    static const DLGTEMPLATE* load(PageData*, LONG) noexcept {
        // The zeroed words behind the header stand for no menu, the default class and an empty
        // title. The buffer is static because the template must outlive this call.
        words.assign(16, 0);
        auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
        t->style = WS_POPUP | WS_CAPTION;
        t->cx = 100;
        t->cy = 50;
        return t;
    }
    static void release(const DLGTEMPLATE*) noexcept { ++freed; }
    static INT_PTR proc(HWND w, UINT m, WPARAM, LPARAM lp) {
        if (m != WM_INITDIALOG) return 0;
        opened.push_back(lp);
        setCurrentValue(sheet, codeAt(12), 77);
        EndDialog(w, 1);
        return 1;
    }
};

TEST_F(RefreshLoop, OneTriggeredDialogRunsAndItsChangesRefreshTheItems) {
    std::vector<ItemDescription> items{item(10), item(20)};
    items[0].watchList = watch({codeAt(0)});
    std::vector<PageDescription> triggers(3);
    triggers[0].condition = nullptr;  // never
    triggers[1].condition = equals(0, 1);
    // Triggers 1 and 2 both hold once setting 0 is 1; the earlier one wins and the later one must
    // not open.
    triggers[2].condition = kAlways;
    const ds::DialogTriggerList list{3, triggers.data(), 0, nullptr};
    host().triggers = &list;
    TriggerDialog::sheet = d();
    const DialogRunner before = dialogRunner();
    setDialogRunner({&TriggerDialog::load, &TriggerDialog::release, &TriggerDialog::proc});
    const PageDescription description = describe(items);
    HWND p = page(items);
    d()->owner = p;
    set(0, 1);
    refreshLoop(p, d(), &description);
    // Put back before the assertions, since a failed ASSERT leaves the test at once.
    setDialogRunner(before);
    ASSERT_EQ(TriggerDialog::opened.size(), 1u) << "at most one dialog";
    EXPECT_EQ(TriggerDialog::opened[0], reinterpret_cast<LPARAM>(&triggers[1]));
    EXPECT_EQ(TriggerDialog::freed, 1);
    EXPECT_EQ(at(12), 77);
    // Item 20 watches nothing, so the passes skip it; its one refresh comes from the value 77 that
    // the dialog wrote after the snapshot was taken.
    EXPECT_EQ(refreshes(20), 1) << "refreshItems after the dialog";
    EXPECT_EQ(getReferenceValue(d(), codeAt(12)), 77);
}

}  // namespace
}  // namespace uic::test
