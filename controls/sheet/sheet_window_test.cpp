// The sheet window and the page procedures in sheets the platform's property
// sheet makes from this program's page templates, over the engine's fixture
// host: the PageData and sheet block life, Apply, the triggered dialogs, the
// system menu's options, the listeners and the sheet extras.
#include "controls/dialog_templates.h"
#include "controls/module_frame.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"
#include "controls/tracked_handles.h"
#include "engine/engine_test.h"

#include <dx/handles.h>
#include <dx/help.h>
#include <dxtest/root.h>
#include <dx/messagebox.h>
#include <dx/window_system.h>
#include <win/commctrl.h>
#include <win/gdi_drawing.h>
#include <win/help.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user_menus.h>

#include <array>
#include <cstring>
#include <string_view>

namespace uic::test {
namespace {

// What the host's sheet slots were asked and answer.
struct HostCalls {
    std::vector<LONG> busy;  // slot 85: 1 up, 0 down
    // The running balance of the slot 85 calls, from which isBusySlot answers.
    LONG busyCount = 0;
    std::vector<LONG> ends;     // slot 58: the flag
    std::vector<LONG> results;  // slot 83
    std::vector<std::pair<UINT, LPARAM>> comProp;  // slot 57: function, value
    LONG hasCom = 0, hasEnd = 1, readOnly = 0;
    LONG popup = 7, writeAnswer = 1;
    std::vector<LONG> popupWrites;  // slot 49
    std::u16string printer = u"NORVA VX-T710 PS";
};
// The slots are plain functions without a link to the fixture, so they reach the running test's
// record through this pointer. SetUp sets it before a sheet can call a slot, and TearDown clears
// it after the last sheet is closed.
HostCalls* calls = nullptr;

LONG_PTR comPropSlot(void*, HANDLE, UINT function, LPARAM, LPARAM value) noexcept {
    calls->comProp.push_back({function, value});
    return 1;
}
LONG endSlot(void*, BYTE*, LONG flag) noexcept {
    calls->ends.push_back(flag);
    return 1;
}
void resultSlot(void*, LONG value) noexcept { calls->results.push_back(value); }
void busySlot(void*, LONG up) noexcept {
    calls->busy.push_back(up);
    calls->busyCount += up ? 1 : -1;
}
LONG hasComSlot(void*) noexcept { return calls->hasCom; }
LONG hasEndSlot(void*) noexcept { return calls->hasEnd; }
LONG isBusySlot(void*) noexcept { return calls->busyCount > 0 ? 1 : 0; }
LONG readOnlySlot(void*) noexcept { return calls->readOnly; }
LPCWSTR printerSlot(void*) noexcept { return calls->printer.c_str(); }
// Only the value named "Popup" is scripted; any other name gets the caller's fallback, as if the
// printer had nothing stored.
LONG getIntSlot(LPCWSTR, LPCWSTR name, LONG fallback) noexcept {
    return std::u16string_view(name) == u"Popup" ? calls->popup : fallback;
}
// Records the value even when writeAnswer is 0, so a test can see an attempted write and still
// have it fail.
LONG setIntSlot(LPCWSTR, LPCWSTR, LONG value) noexcept {
    calls->popupWrites.push_back(value);
    return calls->writeAnswer;
}

constexpr int kPages = 2;
constexpr WCHAR kLanguageLibrary[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// Goes out in one SendInput call, which keeps the strokes together and in order. A pair is the key
// and whether it is released; a test that presses a key must also release it, or it stays down for
// the next test.
void sendKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
    std::vector<INPUT> inputs;
    for (auto [vk, up] : strokes) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Opens real property sheets on the engine's fixture host, with the host's sheet slots replaced by
// the recorders above. A test changes the descriptions, the page list or the slot answers first
// and then calls open(), as the sheet reads many of them while it is being made. What the pages
// point to lives in members here, so it outlasts the windows.
class SheetWindow : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InitTrackedHandles();
        // Kept before the module state is changed below, so TearDown can put back all of it at
        // once.
        saved = Module();
        Module().versionQuery = 1;
        Module().helpMessage = RegisterWindowMessageW(kHelpMessageName);
        Module().popupMessage = RegisterWindowMessageW(kPopupMessageName);
        calls = &hostCalls;
        using ds::ServicesSlot;
        // Stores a function in the host's table under its slot number; the table holds untyped
        // pointers, so each function must have the signature its slot is called with.
        auto put = [this](ServicesSlot s, auto fn) {
            sheet->sheet().services().slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn);
        };
        put(ServicesSlot::piCallComPropSheet, &comPropSlot);
        put(ServicesSlot::piEndSheet, &endSlot);
        put(ServicesSlot::piSetSheetResult, &resultSlot);
        put(ServicesSlot::piAdjustBusyCount, &busySlot);
        put(ServicesSlot::piHasComPropSheet, &hasComSlot);
        put(ServicesSlot::piHasEndSheet, &hasEndSlot);
        put(ServicesSlot::piIsBusy, &isBusySlot);
        put(ServicesSlot::piIsReadOnly, &readOnlySlot);
        put(ServicesSlot::piGetPrinterName, &printerSlot);
        put(ServicesSlot::piGetPrinterDataInt, &getIntSlot);
        put(ServicesSlot::piSetPrinterDataInt, &setIntSlot);
        self = GetModuleHandleW(nullptr);
        // The first page gets two described controls and the second one. Tests that need others
        // replace these lists and call describe again before open().
        items[0] = {item(1002, 0, codeAt(0)), item(1003)};
        items[1] = {item(1013, 0, codeAt(4))};
        for (int i = 0; i < kPages; ++i) pages[i] = describe(items[i], 101 + i);
        list = ds::PageList{kPages, pages.data(), 0, 0, 0, 0, 0};
        host().pages = &list;
        dx::clearHelpRecords();
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        // The sheet goes first because its release still calls the host's slots, which would go
        // through a null pointer once calls is cleared.
        close();
        calls = nullptr;
        FreeTrackedHandles();
        DeleteTrackedHandles();
        Module() = saved;
        EngineTest::TearDown();
    }
    // A modeless sheet of the first `count` pages; the first page is made.
    HWND open(int count = kPages, DWORD pageFlags = 0) {
        std::array<PROPSHEETPAGEW, kPages> psp{};
        for (int i = 0; i < count; ++i) {
            // The record is a member because the page is handed its address as lParam and may use
            // it as long as the sheet lives.
            records[i] = PageRecord{&pages[i].templateId, nullptr, 1000 + i, self, self, 0, &sheet->sheet().session(),
                                    sheet->sheet().working().data(), sheet->sheet().defaults().data(), nullptr, nullptr,
                                    nullptr, &sheet->sheet().services()};
            LoadTemplateCopy(&copies[i], self, MAKEINTRESOURCEW(pages[i].templateId), 0);
            psp[i].dwSize = sizeof(PROPSHEETPAGEW);
            // PSP_DLGINDIRECT makes the platform take pResource as a template in memory, not as a
            // resource to load.
            psp[i].dwFlags = PSP_DLGINDIRECT | pageFlags;
            psp[i].hInstance = self;
            psp[i].pResource = copies[i].dialogTemplate;
            psp[i].pfnDlgProc = &pageDialogProc;
            psp[i].lParam = reinterpret_cast<LPARAM>(&records[i]);
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // For a modeless sheet PropertySheetW returns the sheet's window at once instead of
        // running its own loop, so the test drives the messages through pump().
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
        header.hInstance = self;
        header.pszCaption = caption;
        header.nPages = static_cast<UINT>(count);
        header.ppsp = psp.data();
        frame = reinterpret_cast<HWND>(PropertySheetW(&header));
        pump();
        return frame;
    }
    // The template copies are freed after the window is gone and its last messages are handled.
    // The window may already be destroyed, or none may be open, as when TearDown calls this after
    // a test's own close().
    void close() {
        if (frame && IsWindow(frame)) DestroyWindow(frame);
        frame = nullptr;
        pump();
        for (TemplateCopy& c : copies) FreeTemplateCopy(&c);
    }
    // Handles what is queued and returns when the queue is empty, so it does not block the way
    // GetMessageW would.
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Read from the window property anew each time. It is null when the sheet's pages made no
    // PageData.
    PageData* data() const {
        return static_cast<PageData*>(GetPropW(frame, reinterpret_cast<LPCWSTR>(kPageDataProperty)));
    }
    // Selecting a page makes its window if it was not yet made, so this also serves to create the
    // second page.
    HWND pageAt(int index) {
        SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        pump();
        return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    // Returns a copy so that no lock is held while a test goes on to send messages to the sheet.
    // Without a block the result is a default one.
    SheetBlock blockCopy() const {
        SheetBlockLock block(frame);
        return block ? *block.get() : SheetBlock{};
    }
    LRESULT notify(HWND page, UINT code) {
        PSHNOTIFY n{};
        n.hdr.hwndFrom = frame;
        n.hdr.code = code;
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        // A dialog procedure leaves its answer to WM_NOTIFY in DWLP_MSGRESULT, so the answer is
        // read from there.
        return GetWindowLongPtrW(page, DWLP_MSGRESULT);
    }
    void save(HWND window, const std::string& name) {
        EXPECT_TRUE(dx::saveWindowPng(window, (pictureDir() / ("controls-sheet-" + name + ".png")).string())) << name;
    }

    ModuleState saved;
    HostCalls hostCalls;
    HINSTANCE self = nullptr;
    std::array<std::vector<ItemDescription>, kPages> items;
    std::array<PageDescription, kPages> pages{};
    std::array<PageRecord, kPages> records{};
    std::array<TemplateCopy, kPages> copies{};
    ds::PageList list{};
    LPCWSTR caption = u"Printing preferences";
    HWND frame = nullptr;
};

TEST_F(SheetWindow, OnePageDataAndOneBlockForAllPagesFreedAfterTheLast) {
    ASSERT_NE(open(), nullptr);
    PageData* d = data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tag, kPageDataTag);
    EXPECT_EQ(d->headerSize, sizeof(PageData));
    EXPECT_EQ(d->settingsLength, kLength);
    EXPECT_EQ(d->owner, frame);
    EXPECT_EQ(d->fontPoints, 8);
    EXPECT_EQ(std::u16string_view(d->fontFace), u"MS Shell Dlg");
    pageAt(1);
    EXPECT_EQ(data(), d) << "the second page finds the first one's";
    EXPECT_EQ(d->pageCount, 2);
    EXPECT_EQ(blockCopy().corePages, 2);
    EXPECT_EQ(blockCopy().tag, kSheetBlockTag);
    // The sheet is subclassed once for both pages, and its window procedure is now the one from
    // this program.
    EXPECT_EQ(GetWindowLongPtrW(frame, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&sheetWindowProc));
    // One entry although two pages exist: the busy count goes up with the first page only.
    EXPECT_EQ(hostCalls.busy, std::vector<LONG>{1});
    EXPECT_EQ(hostCalls.results, std::vector<LONG>{0});
    EXPECT_TRUE(hostCalls.ends.empty());
    // Switched on only now, so that the end call expected below can come from the release and not
    // from opening.
    hostCalls.hasCom = 1;
    // close() sets frame to null, so the handle is kept to ask about it afterwards.
    HWND window = frame;
    close();
    EXPECT_EQ(hostCalls.busy, (std::vector<LONG>{1, 0}));
    EXPECT_EQ(hostCalls.ends, std::vector<LONG>{1}) << "slot 58 once, with flag 1";
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SheetWindow, TwentyOpenCancelRoundsLeaveHeapAndHandlesAsTheyWere) {
    // One round before the first measurement lets whatever is made once and kept settle, so it
    // does not count as a leak.
    open();
    close();
    const PoolWalk before = WalkPool();
    const DWORD handles = dx::handleCount();
    for (int i = 0; i < 20; ++i) {
        open();
        pageAt(1);
        // Cancel ends a modeless sheet but does not destroy its window; close() does that, as the
        // owner of such a sheet has to.
        SendMessageW(frame, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        pump();
        close();
    }
    const PoolWalk after = WalkPool();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.usedBlocks, before.usedBlocks);
    EXPECT_EQ(after.usedBytes, before.usedBytes);
    EXPECT_EQ(dx::handleCount(), handles);
}

TEST_F(SheetWindow, APageWithoutSettingsAnswersZeroAndMakesNothing) {
    // Set before open(), because the page decides on its PageData while it is being made. Neither
    // the PageData nor the sheet block may exist afterwards.
    sheet->sheet().session().settingsSize = 0;
    open(1);
    EXPECT_EQ(data(), nullptr);
    SheetBlockLock block(frame);
    EXPECT_FALSE(block);
}

// changed × host's sheet × document or device × list-3 answer.
TEST_F(SheetWindow, ApplyCopiesToTheHostAndSettlesTheCopies) {
    const ds::ConditionMessage refuse{kAlways, 0, 0, MB_OKCANCEL};
    const ds::ConditionMessageList refusals{1, &refuse};
    struct Case {
        bool changed, hostSheet, document, refused;
    };
    // The four bits of n give all sixteen combinations. For n = 5 the settings are changed, the
    // sheet is a document's, there is no host sheet and nothing is refused: Apply succeeds, slot
    // 83 gets 1, and the working copy holds 7.
    for (int n = 0; n < 16; ++n) {
        const Case c{(n & 1) != 0, (n & 2) != 0, (n & 4) != 0, (n & 8) != 0};
        SCOPED_TRACE(n);
        hostCalls = HostCalls{};
        hostCalls.hasCom = c.hostSheet;
        sheet->sheet().session().document = c.document;
        sheet->sheet().session().device = !c.document;
        // Index 2 is the third list. Its message is shown at Apply and keeps the page open even
        // though the scripted answer is OK.
        host().messages[2] = c.refused ? &refusals : nullptr;
        dx::resetMessageBoxes();
        dx::scriptMessageBoxAnswers({IDOK});
        // The host's working copy outlives each sheet, so a 7 written by one case would still be
        // there in the next.
        std::fill(sheet->sheet().working().begin(), sheet->sheet().working().end(), 0);
        open(1);
        PageData* d = data();
        ASSERT_NE(d, nullptr);
        HWND page = pageAt(0);
        if (c.changed) setCurrentValue(d, codeAt(0), 7);
        // Opening has already recorded a 0 here, and only what Apply itself reports is of
        // interest.
        hostCalls.results.clear();
        const LRESULT result = notify(page, PSN_APPLY);
        const bool applied = !c.refused;
        EXPECT_EQ(result, applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
        // Without a host sheet an accepted Apply is written even when nothing changed. With one it
        // takes a change: n = 2 writes nothing, n = 3 writes and also calls slot 58 with 0.
        const bool written = applied && (!c.hostSheet || c.changed);
        EXPECT_EQ(hostCalls.results, written ? std::vector<LONG>{1} : std::vector<LONG>{});
        EXPECT_EQ(hostCalls.ends, applied && c.hostSheet && c.changed ? std::vector<LONG>{0} : std::vector<LONG>{});
        // The narrowest case: only n = 7 reaches slot 57, with function 9 and value 1.
        const bool setResult = applied && c.hostSheet && c.changed && c.document;
        EXPECT_EQ(hostCalls.comProp.size(), setResult ? 1u : 0u);
        if (setResult) {
            EXPECT_EQ(hostCalls.comProp[0].first, 9u);
            EXPECT_EQ(hostCalls.comProp[0].second, 1);
        }
        EXPECT_EQ(getWorkingValue(d, codeAt(0)), written && c.changed ? 7 : 0);
        if (applied) {
            EXPECT_EQ(std::memcmp(referenceCopy(d), currentCopy(d), d->settingsLength), 0) << "reference := current";
        }
        close();
    }
}

TEST_F(SheetWindow, TheListenersHaveTenPlacesAndHearMovesAndChanges) {
    open();
    std::vector<HWND> listeners;
    // One more than there are places, so the last registration has to be turned down.
    for (int i = 0; i < 11; ++i) listeners.push_back(counter());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SendMessageW(frame, kListenerMessage, 1, reinterpret_cast<LPARAM>(listeners[i])), 1);
    EXPECT_EQ(SendMessageW(frame, kListenerMessage, 1, reinterpret_cast<LPARAM>(listeners[10])), 0) << "the eleventh";
    EXPECT_EQ(SendMessageW(frame, kListenerMessage, 0, reinterpret_cast<LPARAM>(listeners[3])), 1);
    EXPECT_EQ(SendMessageW(frame, kListenerMessage, 0, reinterpret_cast<LPARAM>(listeners[3])), 0) << "already gone";
    HWND one = listeners[0];
    // A single move raises WM_WINDOWPOSCHANGING and then WM_WINDOWPOSCHANGED, which the listener
    // sees as wParam 0 and 1.
    SetWindowPos(frame, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ((Counter::wparams[{one, kSheetMovingMessage}]), (std::vector<WPARAM>{0, 1})) << "before, then after";
    EXPECT_EQ(Counter::of(listeners[3], kSheetMovingMessage), 0);
    Counter::wparams[{one, kSettingsChangedMessage}].clear();
    pageAt(1);
    EXPECT_EQ((Counter::wparams[{one, kSettingsChangedMessage}]), std::vector<WPARAM>{1}) << "a refresh of all items";
    Counter::wparams[{one, kSettingsChangedMessage}].clear();
    Counter::lparams[{one, kSettingsChangedMessage}].clear();
    // Without a page in wParam the sheet updates the page in front, and the 0 marks the update as
    // settled.
    SendMessageW(frame, kPreparePageMessage, 0, 0);
    EXPECT_EQ((Counter::wparams[{one, kSettingsChangedMessage}]), std::vector<WPARAM>{0}) << "a settled update";
    EXPECT_EQ((Counter::lparams[{one, kSettingsChangedMessage}]),
              std::vector<LPARAM>{reinterpret_cast<LPARAM>(currentCopy(data()))})
        << "the listener is handed the current settings copy";
    // The other form of the message: a page together with its PageData is prepared anew, and the
    // answer is 1.
    EXPECT_EQ(SendMessageW(frame, kPreparePageMessage, reinterpret_cast<WPARAM>(pageAt(0)),
                           reinterpret_cast<LPARAM>(data())),
              1);
}

TEST_F(SheetWindow, TheOptionsMenuJoinsTheSystemMenuWithChecksFromPopup) {
    pages[0].kindFlags = 0x20;  // a page that writes the options back
    // 5 is binary 101, so items 301 and 303 start checked and 302 does not.
    hostCalls.popup = 5;             // options 1 and 4
    open();
    HMENU system = GetSystemMenu(frame, FALSE);
    EXPECT_EQ(GetMenuState(system, 301, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(system, 302, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(system, 303, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(system, 303, MF_BYCOMMAND) & MF_GRAYED, 0u) << "the write-back succeeded";
    EXPECT_EQ(GetMenuState(system, 302, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << "no messages";
    EXPECT_EQ(hostCalls.popupWrites, std::vector<LONG>{5});
    // The block keeps the three options in its low bits, with a further flag recording that they
    // came from the printer.
    EXPECT_EQ(blockCopy().options, 5u | kOptionsFromPrinter);
    const int count = GetMenuItemCount(system);
    WCHAR title[64] = {};
    GetMenuStringW(system, static_cast<UINT>(count - 1), title, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string_view(title), u"Sheet &options");
    // Sent straight to the sheet, the command toggles 302 although the menu shows it grayed. From
    // 5, item 302 gives 7 and item 301 then gives 6.
    SendMessageW(frame, WM_SYSCOMMAND, 302, 0);
    SendMessageW(frame, WM_SYSCOMMAND, 301, 0);
    EXPECT_EQ(blockCopy().options & 7, 6u);
    EXPECT_EQ(GetMenuState(system, 302, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // Drops the write made while opening, so that the list shows just the one made at release.
    hostCalls.popupWrites.clear();
    close();
    EXPECT_EQ(hostCalls.popupWrites, std::vector<LONG>{6}) << "stored at release";
}

TEST_F(SheetWindow, RememberStaysGrayedWithoutASuccessfulWriteBack) {
    // Two ways to end without a stored value: kind 0 makes no write-back, and with kind 0x20 the
    // write is tried but the slot answers 0.
    for (LONG kind : {0L, 0x20L}) {
        pages[0].kindFlags = static_cast<DWORD>(kind);
        hostCalls.writeAnswer = 0;
        open();
        EXPECT_EQ(GetMenuState(GetSystemMenu(frame, FALSE), 303, MF_BYCOMMAND) & MF_GRAYED,
                  static_cast<UINT>(MF_GRAYED))
            << kind;
        close();
    }
}

TEST_F(SheetWindow, ShiftF10PostsThePopupMessageToTheFocusWindow) {
    open();
    HWND page = pageAt(0);
    HWND staple = GetDlgItem(page, 1002);
    ASSERT_NE(staple, nullptr);
    SetActiveWindow(frame);
    // The popup message goes to the window with the focus, so the control needs it before the keys
    // arrive.
    SetFocus(staple);
    pump();
    // The keys stay down while the loop below runs, because the sheet asks for the state of both
    // when the system command reaches it.
    sendKeys({{VK_SHIFT, false}, {VK_F10, false}});
    MSG msg{};
    bool posted = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Caught here and not dispatched, so the test sees the target window and the parameters
        // just as they were posted.
        if (msg.message == Module().popupMessage) {
            posted = true;
            EXPECT_EQ(msg.hwnd, staple);
            EXPECT_EQ(msg.wParam, 0u);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Released only after the loop. Left down, both keys would reach into the tests that follow.
    sendKeys({{VK_F10, true}, {VK_SHIFT, true}});
    pump();
    EXPECT_TRUE(posted);
}

TEST_F(SheetWindow, PagesRaiseCreatedLocksOnARestrictedSheetAndOddIdsBreakNothing) {
    hostCalls.readOnly = 1;
    // The ids -1 and 70000 fit no control of the template. They stand between two ordinary items
    // to show that the later ones are still handled.
    items[0] = {item(1002, 5, codeAt(0)), item(-1, 6), item(70000, 7), item(1003, 8)};
    items[0][3].typeId = 35;
    pages[0] = describe(items[0], 101);
    pages[0].pageEventId = 3;
    open(1);
    PageData* d = data();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->flags & kRestrictedSheet);
    HWND page = pageAt(0);
    // A read-only host makes the sheet a restricted one, and there the control is both disabled
    // and listed as locked.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1002)));
    EXPECT_TRUE(isControlLocked(d, 1002));
    EXPECT_FALSE(isControlLocked(d, -1));
    EXPECT_FALSE(isControlLocked(d, 70000));
    EXPECT_EQ(d->lockedControls.length, 256u) << "the set grows in steps to the ids it holds";
    bool created = false;
    // Searches all recorded events, as others may come before or after the page's own.
    for (const RecordedEvent& e : host().events) created = created || (e.eventId == 3 && e.code == IE_CREATED);
    EXPECT_TRUE(created);
}

TEST_F(SheetWindow, EntriesAnswerThePagesControlsSessionAndPopupFlag) {
    open(1);
    HWND page = pageAt(0);
    // Changed after the sheet was opened: the entry has to read the description when it is called
    // for the 9 to show up.
    items[0][0].eventId = 9;
    // With a null array just the number is returned, so a caller can size its array before the
    // second call.
    EXPECT_EQ(uiGetPageControls(page, nullptr), 2);
    PageControl got[2] = {};
    EXPECT_EQ(uiGetPageControls(page, got), 2);
    EXPECT_EQ(got[0].eventId, 9);
    EXPECT_EQ(got[0].control, GetDlgItem(page, 1002));
    EXPECT_EQ(got[1].control, GetDlgItem(page, 1003));
    EXPECT_EQ(uiGetPageSession(page), &sheet->sheet().session());
    EXPECT_EQ(uiGetPageSession(counter()), nullptr);
    // Only the bit worth 4 counts: 7 and 4 answer 4, while 3 answers 0.
    for (LONG popup : {7L, 3L, 4L}) {
        hostCalls.popup = popup;
        EXPECT_EQ(uiGetPopupFlag(&sheet->sheet().services(), u"NORVA"), popup & 4);
    }
    EXPECT_EQ(uiGetPopupFlag(nullptr, u"NORVA"), 4) << "the default 7";
    EXPECT_EQ(uiAttachLegacyLook(page, WM_INITDIALOG, 0), 0);
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(uiMessageBox(page, u"Text", u"Caption", MB_YESNO), IDYES);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    // The page was passed as the window, yet the box belongs to the sheet.
    EXPECT_EQ(dx::shownMessageBoxes()[0].owner, frame);
    EXPECT_EQ(uiMessageBox(counter(), u"Text", u"Caption", MB_OK), 0) << "no PageData";
}

TEST_F(SheetWindow, HelpGoesToWinHelpBesideTheLanguageLibrary) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    HMODULE language = LoadLibraryW(kLanguageLibrary);
    ASSERT_NE(language, nullptr);
    items[0][0].helpContextId = 4711;
    pages[0].helpContextId = 42;
    open(1);
    HWND page = pageAt(0);
    // Replaced only once the sheet is open, so the templates and texts used in making it still
    // come from the test program.
    data()->resourceInstance = language;  // its string 700 names the help file
    SetActiveWindow(frame);
    SetFocus(GetDlgItem(page, 1002));
    dx::clearHelpRecords();
    SendMessageW(page, WM_COMMAND, kHelpCommand, 0);
    // This item has no help id of its own, so the request falls back to the page's 42.
    SetFocus(GetDlgItem(page, 1003));
    SendMessageW(page, WM_COMMAND, kHelpCommand, 0);
    notify(page, PSN_HELP);
    const auto asked = dx::helpRecords();
    ASSERT_EQ(asked.size(), 3u);
    for (const dx::HelpRecord& r : asked) {
        EXPECT_FALSE(r.html);
        EXPECT_EQ(r.command, static_cast<UINT>(HELP_CONTEXT));
        EXPECT_EQ(r.file, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAX.HLP");
    }
    EXPECT_EQ(asked[0].data, 4711u) << "the focused item's";
    EXPECT_EQ(asked[1].data, 42u) << "the page's";
    EXPECT_EQ(asked[2].data, 42u);
    EXPECT_EQ(asked[2].window, frame) << "the sheet, with the version query";
    // The PageData still refers to the library, so the sheet is closed before the library is
    // released.
    close();
    FreeLibrary(language);
}

// Two dialogs, the second opened from an item of the first: each Cancel
// returns to the settings its dialog opened with, also after refreshes;
// the inner one owns message boxes and F1 while it is open; the close
// button is Cancel; the hook goes with the last dialog.
TEST_F(SheetWindow, NestedTriggeredDialogsRestoreTheirLevelsSettings) {
    Module().versionQuery = 0;  // F1 reaches the dialog as a key
    std::vector<ItemDescription> outerItems{item(1501, 0, codeAt(8))}, innerItems{item(2501, 0, codeAt(8))};
    innerItems[0].helpContextId = 99;
    PageDescription outer = describe(outerItems, 1500), inner = describe(innerItems, 2500);
    // Conditions that hold at every check let the trigger run as soon as it is asked for, without
    // any setting being prepared.
    outer.condition = inner.condition = kAlways;
    outer.kindFlags = inner.kindFlags = kDialogPageKind;
    ds::DialogTriggerList triggers{1, &outer, 0, nullptr};
    host().triggers = &triggers;
    open(1);
    PageData* d = data();
    ASSERT_NE(d, nullptr);
    HWND page = pageAt(0);
    HWND outerDialog = nullptr, innerDialog = nullptr;
    std::vector<std::string> seen;
    // The outer dialog's item opens the inner one.
    ScriptedType::command = [&](HWND, const ItemDescription* it, PageData* data, INT) {
        if (it->controlId != 1501) return 0;
        // The list holds one trigger at a time. It points to the inner dialog just for the nested
        // call and is set back once that returns, which is after the inner dialog has closed.
        triggers.triggers = &inner;
        runTriggeredDialog(data);
        triggers.triggers = &outer;
        return 0;
    };
    int step = 0;
    // Both dialogs run their own modal loops, so the test cannot act between calls. This hook is
    // entered when such a loop is idle, and each entry for a dialog performs one step of the
    // script.
    const dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND modal) {
        // Message boxes are modal too but carry no PageData. They are passed over before step is
        // advanced, or the script would run ahead.
        if (GetPropW(modal, reinterpret_cast<LPCWSTR>(kPageDataProperty)) == nullptr) return false;  // a message box
        switch (step++) {
        case 0:
            outerDialog = modal;
            EXPECT_EQ(d->owner, modal);
            EXPECT_EQ(d->currentWindow, modal);
            EXPECT_NE(d->keyboardHook, nullptr);
            EXPECT_EQ(d->keyboardHookUses, 1);
            // The setting starts at 0. The outer dialog makes it 5, the inner one opens on that 5
            // and makes it 9, so the two Cancels must give 5 and then 0.
            setCurrentValue(d, codeAt(8), 5);
            refreshItems(modal, d, &outer, nullptr);
            // Posted, not sent, so that the hook returns first. A sent click would start the inner
            // dialog's loop inside this step.
            PostMessageW(modal, WM_COMMAND, static_cast<WPARAM>(MAKELONG(1501, BN_CLICKED)),
                         reinterpret_cast<LPARAM>(GetDlgItem(modal, 1501)));
            return true;
        case 1: {
            innerDialog = modal;
            EXPECT_NE(modal, outerDialog);
            EXPECT_EQ(d->owner, modal);
            EXPECT_EQ(d->keyboardHookUses, 2);
            dx::scriptMessageBoxAnswers({IDOK});
            // The page is passed here as well as in step 3, but the owner has to be whichever
            // dialog is open on top.
            uiMessageBox(page, u"inner", u"box", MB_OK);
            setCurrentValue(d, codeAt(8), 9);
            refreshItems(modal, d, &inner, nullptr);
            SetFocus(GetDlgItem(modal, 2501));
            dx::clearHelpRecords();
            // F1 reaches the keyboard hook, which is expected to ask for the help id of the
            // focused item, 99.
            sendKeys({{VK_F1, false}, {VK_F1, true}});
            return true;
        }
        case 2: PostMessageW(modal, WM_COMMAND, IDCANCEL, 0); return true;
        case 3:
            EXPECT_EQ(modal, outerDialog);
            EXPECT_EQ(getCurrentValue(d, codeAt(8)), 5) << "the inner Cancel returns to 5";
            EXPECT_EQ(d->owner, outerDialog);
            EXPECT_EQ(d->keyboardHookUses, 1);
            dx::scriptMessageBoxAnswers({IDOK});
            uiMessageBox(page, u"outer", u"box", MB_OK);
            PostMessageW(modal, WM_CLOSE, 0, 0);  // the title bar's close button
            return true;
        default: return false;
        }
    });
    uiRunTriggeredDialog(page);
    dx::setModalIdleHook(before);
    // Four steps mean that the hook was entered once for each stage, so the expectations inside it
    // were all checked.
    EXPECT_EQ(step, 4);
    EXPECT_EQ(getCurrentValue(d, codeAt(8)), 0) << "the close button is Cancel";
    EXPECT_EQ(d->owner, frame);
    EXPECT_EQ(d->currentWindow, page) << "as it was before the dialog";
    EXPECT_EQ(d->savedDialogs, nullptr);
    EXPECT_EQ(d->keyboardHook, nullptr) << "the hook went with the last dialog";
    EXPECT_EQ(d->keyboardHookUses, 0);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, innerDialog);
    EXPECT_EQ(boxes[1].owner, outerDialog);
    const auto help = dx::helpRecords();
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(help[0].data, 99u) << "the focused item's help id";
    close();  // while the trigger list the sheet reads is alive
}

TEST_F(SheetWindow, ATriggerWithoutTemplateOpensNothing) {
    std::vector<ItemDescription> none;
    // There is no template 4242, so the trigger holds but its dialog cannot be made.
    PageDescription missing = describe(none, 4242);
    missing.condition = kAlways;
    ds::DialogTriggerList triggers{1, &missing, 0, nullptr};
    host().triggers = &triggers;
    open(1);
    int modals = 0;
    // Counts each modal window that comes up; returning false leaves it to the default handling.
    const dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND) {
        ++modals;
        return false;
    });
    EXPECT_EQ(uiRunTriggeredDialog(pageAt(0)), 1);
    dx::setModalIdleHook(before);
    EXPECT_EQ(modals, 0);
    EXPECT_EQ(data()->savedDialogs, nullptr);
    close();  // while the trigger list the sheet reads is alive
}

SIZE windowSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// A RECT is laid out as two points, so mapping two points converts both corners from screen to the
// parent's client coordinates.
RECT rectIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(SheetWindow, EveryFixturePageIsPictured) {
    open();
    for (int i = 0; i < kPages; ++i) {
        HWND page = pageAt(i);
        if (i == 0) {
            WCHAR text[64] = {};
            // The template gives this control a "#" number, and its text is replaced when the page
            // is prepared.
            GetDlgItemTextW(page, 1001, text, 64);
            EXPECT_EQ(std::u16string_view(text), u"Paper and layout") << "the \"#\" text resolved";
        }
        save(frame, "page-" + std::to_string(i + 1));
    }
}

TEST_F(SheetWindow, ASinglePageSheetHidesItsTabAndShrinks) {
    open(1);
    // Measured on an ordinary sheet with the same page, as the reference for the smaller one.
    const SIZE plain = windowSize(frame);
    const RECT okBefore = rectIn(GetDlgItem(frame, IDOK), frame);
    close();
    list.singlePage = 1;
    // An empty caption lets the sheet take its title from the page.
    caption = u"";
    open(1);
    auto tab = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETTABCONTROL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(tab));
    const SIZE single = windowSize(frame);
    EXPECT_LT(single.cx, plain.cx);
    EXPECT_LT(single.cy, plain.cy);
    const RECT ok = rectIn(GetDlgItem(frame, IDOK), frame);
    // Both positions are relative to the sheet's client area, so a sheet that is 30 pixels lower
    // in height must have its OK button 30 pixels higher up.
    EXPECT_EQ(okBefore.top - ok.top, plain.cy - single.cy) << "the buttons move up by as much";
    WCHAR text[64] = {};
    GetWindowTextW(frame, text, 64);
    EXPECT_EQ(std::u16string_view(text), u"Layout") << "the tab's text as caption";
    save(frame, "single-page");
}

TEST_F(SheetWindow, TheSheetTakesItsIconsAndMenuWithItsLines) {
    list.sheetIconId = 901;
    list.menuId = 310;
    open(1);
    auto big = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_BIG, 0));
    auto small = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(big, nullptr);
    EXPECT_NE(small, nullptr);
    EXPECT_NE(big, small) << "one at 32 and one at 16";
    EXPECT_NE(GetMenu(frame), nullptr);
    save(frame, "menu");
    // The lines are drawn in the two top rows of the client area, just under the menu bar, so the
    // pixels are read at y 0 and 1.
    HDC dc = GetDC(frame);
    EXPECT_EQ(GetPixel(dc, 20, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc, 20, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    ReleaseDC(frame, dc);
}

TEST_F(SheetWindow, TheApplyCaptionCutsTheSheetAboveItsButtons) {
    open(1);
    const SIZE plain = windowSize(frame);
    close();
    list.applyCaption = 1;
    open(1);
    EXPECT_LT(windowSize(frame).cy, plain.cy);
    // Two steps along the siblings from OK lead past one button to the one that carries the new
    // caption.
    HWND second = GetWindow(GetWindow(GetDlgItem(frame, IDOK), GW_HWNDNEXT), GW_HWNDNEXT);
    WCHAR text[32] = {};
    GetWindowTextW(second, text, 32);
    EXPECT_EQ(std::u16string_view(text), u"[Apply]");
    save(frame, "apply-caption");
}

TEST_F(SheetWindow, TheBitmapStandsBesideTheOkButton) {
    list.bitmapId = 900;
    open(1);
    HWND bitmap = GetDlgItem(frame, kSheetBitmapControl);
    ASSERT_NE(bitmap, nullptr);
    const RECT at = rectIn(bitmap, frame), ok = rectIn(GetDlgItem(frame, IDOK), frame);
    RECT client{};
    GetClientRect(frame, &client);
    EXPECT_EQ(at.right - at.left, 70);
    EXPECT_LE(at.right, ok.left);
    // The free area runs from the left edge to the OK button. With that button at 200, the 70
    // pixel bitmap would stand at (200 - 70) / 2 = 65.
    EXPECT_EQ(at.left, (ok.left - 70) / 2) << "centred across the area";
    EXPECT_EQ(at.bottom, client.bottom) << "taller than the area: on its bottom";
    save(frame, "bitmap");
    close();
    open(1);
    // Ends this sheet through its close message; TearDown's close() then destroys the window if it
    // is still there.
    SendMessageW(frame, WM_CLOSE, 0, 0);
}

// A list item of a page changed by keys reaches the host's working copy on
// OK; Cancel leaves the working copy as it was.
TEST_F(SheetWindow, AListChangedByKeysReachesTheHostOnOkAndNotOnCancel) {
    // The item points to this array, so it has to stay alive until the last sheet of the loop is
    // closed.
    const EntryPair entries[] = {{7100, kAlways}, {7101, kAlways}, {700, kAlways}};
    items[0] = {item(1003, 0, codeAt(12))};
    items[0][0].typeId = 6;  // a text list in a list box
    items[0][0].entryCount = 3;
    items[0][0].entries = entries;
    pages[0] = describe(items[0], 101);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::fill(sheet->sheet().working().begin(), sheet->sheet().working().end(), 0);
        open(1);
        HWND page = pageAt(0);
        HWND list = GetDlgItem(page, 1003);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << "the list is filled from its entries";
        const LONG before = getCurrentValue(data(), codeAt(12));
        SetActiveWindow(frame);
        SetFocus(list);
        // A real key press goes through the list box and its notification, so the whole path from
        // the selection to the setting is covered.
        sendKeys({{VK_DOWN, false}, {VK_DOWN, true}});
        pump();
        const LONG changed = getCurrentValue(data(), codeAt(12));
        EXPECT_NE(changed, before) << "the key moved the selection and the setting";
        if (ok) save(frame, "list-changed");
        SendMessageW(frame, PSM_PRESSBUTTON, ok ? PSBTN_OK : PSBTN_CANCEL, 0);
        pump();
        LONG working = 0;
        // Read straight from the host's bytes at offset 12, the place codeAt(12) stands for, so
        // the check does not depend on the sheet's own accessors.
        std::memcpy(&working, sheet->sheet().working().data() + 12, sizeof working);
        EXPECT_EQ(working, ok ? changed : 0);
        close();
    }
}

// With the version query, F1 and a right click ask WinHelp about the control
// under them with the page's help pairs, as the platform sends them.
TEST_F(SheetWindow, F1AndARightClickGiveWhatsThisHelpWithThePagesPairs) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    HMODULE language = LoadLibraryW(kLanguageLibrary);
    ASSERT_NE(language, nullptr);
    // Pairs of a control id and its help id, ended by a pair of zeros, as WinHelp expects them.
    const LONG pairs[] = {1002, 4711, 1003, 42, 0, 0};
    pages[0].helpPairs = pairs;
    open(1);
    HWND page = pageAt(0);
    data()->resourceInstance = language;
    HWND staple = GetDlgItem(page, 1002), list = GetDlgItem(page, 1003);
    SetActiveWindow(frame);
    SetFocus(staple);
    pump();
    dx::clearHelpRecords();
    sendKeys({{VK_F1, false}, {VK_F1, true}});
    pump();
    RECT at{};
    GetWindowRect(list, &at);
    INPUT clicks[2] = {};
    for (int i = 0; i < 2; ++i) {
        clicks[i].type = INPUT_MOUSE;
        // Absolute mouse input spans 65536 units across the screen, taken here as 1024 by 768. One
        // column is 64 units wide, and 32 more aims at its middle: a left edge of 100 gives 110 *
        // 64 + 32 = 7072, inside column 110.
        clicks[i].mi.dx = (at.left + 10) * 65536 / 1024 + 32;
        clicks[i].mi.dy = (at.top + 10) * 65536 / 768 + 32;
        // The first event moves and presses, the second releases, and the release is what raises
        // the context menu request.
        clicks[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (i ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN);
    }
    SendInput(2, clicks, sizeof(INPUT));
    pump();
    const auto asked = dx::helpRecords();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].command, static_cast<UINT>(HELP_WM_HELP));
    EXPECT_EQ(asked[0].window, staple);
    // The record lists the pairs without the two closing zeros.
    EXPECT_EQ(asked[0].pairs, (std::vector<DWORD>{1002, 4711, 1003, 42}));
    EXPECT_EQ(asked[1].command, static_cast<UINT>(HELP_CONTEXTMENU));
    EXPECT_EQ(asked[1].window, list);
    EXPECT_EQ(asked[1].pairs, (std::vector<DWORD>{1002, 4711, 1003, 42}));
    close();
    FreeLibrary(language);
}

}  // namespace
}  // namespace uic::test
