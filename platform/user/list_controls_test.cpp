// LISTBOX, COMBOBOX, SCROLLBAR, msctls_updown32 and msctls_trackbar32 in
// one dialog: answers to their messages, what the parent hears under
// SendInput (and hears nothing of a program's own changes), owner drawing,
// and pictures.
#include "input_test_support.h"
#include "picture_test_support.h"

#include "dx/window_system.h"
#include "win/commctrl.h"
#include "win/modules.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dx::user::test::outputDir;
using dx::user::test::Pixels;
using dx::user::test::placeOf;
using dx::user::test::surfacePixels;

// What the parent hears, in order: "command id code", "notify id code",
// "hscroll id code pos" and "vscroll ...", and the owner-draw messages.
struct Heard {
    // Kept in the order of arrival, so a test compares whole sequences. open() clears it once the
    // dialog has settled, and take() empties it after a check.
    std::vector<std::string> events;
    // The structures are stored by value because the sender's copy lasts no longer than the
    // message. The handles inside them are for comparing, not for drawing later.
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DELETEITEMSTRUCT> deleted;
    LRESULT deltaAnswer = 0;  // UDN_DELTAPOS's answer
    // Has to be set before the owner-drawn control is created, as the control asks for its height
    // during CreateWindowExW.
    int measuredHeight = 0;   // set by WM_MEASUREITEM when nonzero
};
// The dialog procedure gets no pointer to the fixture, so the log is reached through this global.
// SetUp points it at the running test's log and TearDown clears it after the dialog is gone.
Heard* heard = nullptr;

// Builds the text the expectations are written in, such as "command 401 1". The code is signed, so
// a notification code such as UDN_DELTAPOS reads as -722.
std::string event(const char* kind, int id, int code) { return std::string(kind) + " " + std::to_string(id) + " " + std::to_string(code); }

// Turns what the controls tell their parent into entries of the log, and gives the answers a test
// has set up beforehand. It changes no control's state itself: a scroll bar whose scrolls land
// here stays where it was unless the test moves it.
INT_PTR CALLBACK recordingProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a running test there is no log to write to. WM_INITDIALOG still gets TRUE, and the
    // rest is left to the dialog manager.
    if (!heard) return message == WM_INITDIALOG;
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    // The filter below goes by notification code alone, whichever control sent it. EN_CHANGE
    // (0x0300) and EN_UPDATE (0x0400) lie far above the list box and combo box codes the tests
    // compare, which run from 1 to 10, so none of those is lost.
    case WM_COMMAND:
        // A buddy edit control's own changes are not the controls' under test.
        if (HIWORD(wParam) == EN_UPDATE || HIWORD(wParam) == EN_CHANGE) return TRUE;
        heard->events.push_back(event("command", LOWORD(wParam), HIWORD(wParam)));
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // NMHDR's code is unsigned. The cast brings back the negative value the expected strings
        // carry.
        heard->events.push_back(event("notify", static_cast<int>(header->idFrom), static_cast<int>(header->code)));
        if (header->code == UDN_DELTAPOS) {
            // A dialog procedure's return value just says whether it handled the message. The
            // answer the control receives has to be left in DWLP_MSGRESULT, and TRUE returned with
            // it.
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, heard->deltaAnswer);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A scroll bar control, an up-down or a track bar passes its own handle in lParam. A
        // window's built-in bar passes null, which is logged as id 0.
        int id = lParam ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
        // The high word of wParam carries a 16-bit position. Going through SHORT keeps a negative
        // one negative, where the plain word would read as 65535 for -1.
        heard->events.push_back(event(message == WM_HSCROLL ? "hscroll" : "vscroll", id, LOWORD(wParam)) + " " +
                                std::to_string(static_cast<SHORT>(HIWORD(wParam))));
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        heard->drawn.push_back(*d);
        // An itemID of -1 comes from an empty list that just shows its focus, so there is no item
        // to fill. Otherwise the selection state picks the brush, which makes selected items show
        // in the pictures.
        if (d->itemID != static_cast<UINT>(-1)) FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        return TRUE;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Logged before the height is overwritten, so the entry holds what the control proposed
        // and not the test's answer.
        heard->measured.push_back(*m);
        // Zero leaves the control's proposed height in place.
        if (heard->measuredHeight) m->itemHeight = static_cast<UINT>(heard->measuredHeight);
        return TRUE;
    }
    case WM_DELETEITEM:
        heard->deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

// Fixture for the control tests. A test calls open(), drives the controls either by direct
// messages (the program's own changes) or by SendInput through the queue (the user's), and then
// compares take() with the notifications it expects. Input helpers pump the queue before they
// return, so their effects are complete when the next line checks them.
class Controls : public testing::Test {
protected:
    void SetUp() override { heard = &log; }
    // The order matters. The dialog is destroyed and the queue drained while the log is still
    // connected, so leftover messages neither reach a dead log nor spill into the next test. The
    // IsWindow check allows for a test that has destroyed the dialog itself.
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        pump();
        heard = nullptr;
    }
    void pump() { dx::user::test::pumpDialogMessages(dialog); }
    // Creates the modeless dialog from resource 400 and brings it to a quiet state. A test that
    // opens it repeatedly must destroy the one before, since TearDown knows just the latest
    // handle.
    HWND open() {
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(400), nullptr, recordingProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        SetFocus(item(IDOK));  // no control under test starts with the focus
        pump();
        // Drops what creation, showing and the focus change caused, so a test starts with an empty
        // list of events. The owner-draw records and the prepared answers are left alone.
        log.events.clear();
        return dialog;
    }
    HWND item(int id) { return GetDlgItem(dialog, id); }
    // Goes straight to the control's window procedure and returns its answer, without passing the
    // input queue. This is how the tests make a program's own changes, which the parent should not
    // hear about.
    LRESULT send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(item(id), message, wParam, lParam); }
    // Serves list boxes and combo boxes alike, with LB_ADDSTRING or CB_ADDSTRING as the message.
    // The answers are not checked; runCases does that where they matter.
    void add(int id, UINT message, std::initializer_list<const char16_t*> texts) {
        for (const char16_t* t : texts) send(id, message, 0, reinterpret_cast<LPARAM>(t));
    }
    // Queues the strokes and handles them before returning. A key that is pressed but not released
    // stays down into the following calls, which is how Shift and Ctrl are held during a click;
    // the test must release it itself.
    void keys(std::initializer_list<std::pair<WORD, bool>> strokes) {
        dx::user::test::sendKeys(strokes);
        pump();
    }
    void press(WORD vk) { keys({{vk, false}, {vk, true}}); }
    // Moves to the point and applies the button flags there in one input. With flags of 0 it is a
    // plain move, used for hovering and dragging.
    void mouse(POINT screen, DWORD flags) {
        INPUT in = dx::user::test::mouseInput(screen, flags);
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }
    // Press and release are pumped separately, so the press is handled in full first. The message
    // clock does not move here: a second click on the same spot counts as a double click unless
    // the test calls advanceMessageClock between them.
    void click(POINT screen) {
        mouse(screen, MOUSEEVENTF_LEFTDOWN);
        mouse(screen, MOUSEEVENTF_LEFTUP);
    }
    // A point in a control's client area, on the screen.
    POINT at(int id, int x, int y) { return at(item(id), x, y); }
    static POINT at(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // Asks the list itself where the item stands, so scrolling and item height are taken into
    // account. The answer is not checked, so the index must name an existing item, and one in view
    // if it is to be clicked.
    POINT itemCentre(int id, int index) {
        RECT r;
        send(id, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return at(id, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Swaps the log for an empty one, so a check covers exactly what was heard since the check
    // before. Calling it without using the result discards events that do not matter.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log.events);
        return out;
    }
    // A failed assertion leaves this helper, not the calling test, which goes on with its
    // remaining checks. The pictures are written for looking at and are not compared here.
    void save(HWND window, const char* name) { ASSERT_TRUE(dx::saveWindowPng(window, (outputDir() / name).string())); }
    Heard log;
    HWND dialog = nullptr;
};

// One message and the answer it must give; `what` names the row in a failure.
struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
};

// Sends the rows in order to one control, so a row may rely on the state the rows before it left.
// A wrong answer does not stop the run, but later failures can then be its consequences.
void runCases(HWND control, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(SendMessageW(control, c.message, c.wParam, c.lParam), c.answer) << c.what;
}

std::u16string windowTextOf(HWND hwnd) {
    // Room for 63 characters and the terminator; a longer text would come back cut.
    WCHAR buffer[64]{};
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
}

// Passes the pointer, not a copy, so the string must live until the SendMessageW that uses it
// returns. Literals do, and so does a temporary within the same full expression.
LPARAM text(const char16_t* t) { return reinterpret_cast<LPARAM>(t); }

// --- LISTBOX ---

TEST_F(Controls, ListBoxAnswersItsMessages) {
    open();
    HWND list = item(401);
    // The rows build on one another. After the insertions the list reads A3, Letter, Legal, A4,
    // which gives Letter index 1 and length 6. The search for "le" after item 2 passes A4 and A3
    // and wraps to Letter at 1. Selecting by "a4" picks 3; deleting A3 leaves three items and
    // moves the selection to 2.
    runCases(list, {
                       {"an empty list has no selection", LB_GETCURSEL, 0, 0, LB_ERR},
                       {"add", LB_ADDSTRING, 0, text(u"Letter"), 0},
                       {"add", LB_ADDSTRING, 0, text(u"Legal"), 1},
                       {"-1 appends", LB_INSERTSTRING, static_cast<WPARAM>(-1), text(u"A4"), 2},
                       {"insert at the front", LB_INSERTSTRING, 0, text(u"A3"), 0},
                       {"an index beyond the end", LB_INSERTSTRING, 9, text(u"B5"), LB_ERR},
                       {"count", LB_GETCOUNT, 0, 0, 4},
                       {"text length", LB_GETTEXTLEN, 1, 0, 6},
                       {"bad index text length", LB_GETTEXTLEN, 4, 0, LB_ERR},
                       {"prefix, case ignored", LB_FINDSTRING, static_cast<WPARAM>(-1), text(u"le"), 1},
                       {"prefix after an item wraps", LB_FINDSTRING, 2, text(u"le"), 1},
                       {"exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(u"LEGAL"), 2},
                       {"exact wants the whole text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(u"Leg"), LB_ERR},
                       {"select", LB_SETCURSEL, 2, 0, 2},
                       {"selected", LB_GETCURSEL, 0, 0, 2},
                       {"-1 clears and answers LB_ERR", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR},
                       {"nothing selected", LB_GETCURSEL, 0, 0, LB_ERR},
                       {"a bad index clears", LB_SETCURSEL, 7, 0, LB_ERR},
                       {"LB_SETSEL is for multiple selection", LB_SETSEL, TRUE, 1, LB_ERR},
                       {"LB_GETSELCOUNT too", LB_GETSELCOUNT, 0, 0, LB_ERR},
                       {"item data is pointer-sized", LB_SETITEMDATA, 1, static_cast<LPARAM>(0x123456789ALL), TRUE},
                       {"and reads back whole", LB_GETITEMDATA, 1, 0, static_cast<LRESULT>(0x123456789ALL)},
                       {"bad index data", LB_GETITEMDATA, 9, 0, LB_ERR},
                       {"select by prefix", LB_SELECTSTRING, static_cast<WPARAM>(-1), text(u"a4"), 3},
                       {"delete answers the count left", LB_DELETESTRING, 0, 0, 3},
                       {"the selection moves with its item", LB_GETCURSEL, 0, 0, 2},
                       {"bad index delete", LB_DELETESTRING, 3, 0, LB_ERR},
                       {"item height, a font's", LB_GETITEMHEIGHT, 0, 0, 13},
                       {"item height too tall", LB_SETITEMHEIGHT, 0, 256, LB_ERR},
                       {"item height", LB_SETITEMHEIGHT, 0, 16, LB_OKAY},
                       {"item height read", LB_GETITEMHEIGHT, 0, 0, 16},
                       {"top index", LB_SETTOPINDEX, 9, 0, LB_ERR},
                       {"tab stops need LBS_USETABSTOPS", LB_SETTABSTOPS, 0, 0, FALSE},
                   });
    RECT r{};
    // The rows above left the height at 16 and the list unscrolled, so item 1 spans 16 to 32. With
    // three items left, index 5 further down is refused.
    EXPECT_EQ(send(401, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)), 1);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(send(401, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    WCHAR buffer[16]{};
    // Item 0 is Letter now that A3 is deleted. The answer is the length without the terminator.
    EXPECT_EQ(send(401, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_EQ(std::u16string(buffer), u"Letter");
    EXPECT_EQ(take(), std::vector<std::string>{}) << "a program's own changes are not told";
}

TEST_F(Controls, ListBoxSortsCaseIgnored) {
    open();
    // Made by hand to get LBS_SORT. The menu argument carries a child window's id, so the
    // fixture's helpers can find the list as 450.
    HWND list = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 80, 60, dialog, reinterpret_cast<HMENU>(450), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The order tells the two ways of comparing apart. By character code the list would read A4,
    // Legal, a3, letter; with case ignored it reads a3, A4, Legal, letter.
    add(450, LB_ADDSTRING, {u"letter", u"A4", u"Legal", u"a3"});
    std::vector<std::u16string> order;
    for (int i = 0; i < 4; ++i) {
        WCHAR buffer[16]{};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        order.emplace_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"a3", u"A4", u"Legal", u"letter"}));
    // The list keeps LBS_SORT, yet "Zed" lands at index 0, because LB_INSERTSTRING takes the given
    // place as it is.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, text(u"Zed")), 0) << "insertion does not sort";
}

TEST_F(Controls, ListBoxTellsTheUsersClicksAndKeys) {
    open();
    add(401, LB_ADDSTRING, {u"Letter", u"Legal", u"A4", u"A3"});
    click(itemCentre(401, 1));
    EXPECT_EQ(send(401, LB_GETCURSEL), 1);
    EXPECT_EQ(take(), (std::vector<std::string>{"command 401 4", "command 401 1"})) << "LBN_SETFOCUS, then LBN_SELCHANGE";
    // The clock has not moved since the first click, so this press pairs with it as a double
    // click.
    click(itemCentre(401, 1));
    EXPECT_EQ(take(), (std::vector<std::string>{"command 401 2"})) << "the second press is a double click: LBN_DBLCLK, no change";
    // Puts the next press beyond the double-click time, so it counts as a single click again.
    dx::advanceMessageClock(1000);
    click(itemCentre(401, 1));
    EXPECT_EQ(take(), std::vector<std::string>{}) << "a click on the selected item changes nothing";
    press(VK_DOWN);
    EXPECT_EQ(send(401, LB_GETCURSEL), 2);
    press(VK_END);
    EXPECT_EQ(send(401, LB_GETCURSEL), 3);
    // The selection is at the last item already, so this press adds no notification.
    press(VK_END);
    // From item 3 the search for L wraps round to Letter at 0, not to Legal at 1.
    keys({{'L', false}, {'L', true}});
    EXPECT_EQ(send(401, LB_GETCURSEL), 0) << "a typed letter finds the next item beginning with it";
    // One LBN_SELCHANGE each for Down, the first End and the typed letter.
    EXPECT_EQ(take(), (std::vector<std::string>{"command 401 1", "command 401 1", "command 401 1"}));
    send(401, LB_SETCURSEL, 2);
    EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(Controls, ListBoxWithoutNotifyTellsOnlyTheFocus) {
    open();
    HWND list = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 60, dialog, reinterpret_cast<HMENU>(450), nullptr, nullptr);
    add(450, LB_ADDSTRING, {u"one", u"two"});
    // Starts the record afresh, so that the comparison below holds just what the click causes.
    take();
    click(itemCentre(450, 1));
    // The click still selects. Leaving out LBS_NOTIFY silences the report of the change, not the
    // change itself.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(take(), (std::vector<std::string>{"command 450 4"})) << "LBN_SETFOCUS only";
}

TEST_F(Controls, ExtendedSelectionTakesRangesWithShiftAndAddsWithCtrl) {
    open();
    add(408, LB_ADDSTRING, {u"a", u"b", u"c", u"d", u"e"});
    // The plain click selects item 1 and makes it the anchor that the Shift click extends from.
    click(itemCentre(408, 1));
    // Shift is pressed in one call and released in another, so it is down while the click between
    // them is handled.
    keys({{VK_SHIFT, false}});
    click(itemCentre(408, 3));
    keys({{VK_SHIFT, true}});
    dx::advanceMessageClock(1000);
    // Items 1, 2 and 3: the anchor, the clicked item and the one between.
    EXPECT_EQ(send(408, LB_GETSELCOUNT), 3);
    int items[5]{};
    EXPECT_EQ(send(408, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[2], 3);
    keys({{VK_CONTROL, false}});
    // Ctrl toggles one item and leaves the rest, so 0 joins 1, 2 and 3 to make four. The caret
    // goes to the clicked item too.
    click(itemCentre(408, 0));
    keys({{VK_CONTROL, true}});
    EXPECT_EQ(send(408, LB_GETSELCOUNT), 4);
    EXPECT_EQ(send(408, LB_GETCARETINDEX), 0);
    dx::advanceMessageClock(1000);
    click(itemCentre(408, 4));
    EXPECT_EQ(send(408, LB_GETSELCOUNT), 1) << "a plain click selects its item alone";
    // These rows start from item 4 alone and rework the selection by message. LB_SELITEMRANGEEX
    // with its first index above its last, here 4 and 0, deselects the range, which is why the
    // count ends at none.
    runCases(item(408), {
                            {"-1 selects every item", LB_SETSEL, TRUE, -1, LB_OKAY},
                            {"all five", LB_GETSELCOUNT, 0, 0, 5},
                            {"one off", LB_SETSEL, FALSE, 2, LB_OKAY},
                            {"is off", LB_GETSEL, 2, 0, 0},
                            {"is on", LB_GETSEL, 3, 0, 1},
                            {"bad index", LB_GETSEL, 5, 0, LB_ERR},
                            {"bad index set", LB_SETSEL, TRUE, 9, LB_ERR},
                            {"a range off", LB_SELITEMRANGEEX, 4, 0, LB_OKAY},
                            {"none left", LB_GETSELCOUNT, 0, 0, 0},
                            {"LB_SETCURSEL is for single selection", LB_SETCURSEL, 1, 0, LB_ERR},
                        });
    std::vector<std::string> events = take();
    // The four are the plain click, the Shift click, the Ctrl click and the last plain click.
    // Counting one code leaves out the focus notification, which is in the log as well.
    EXPECT_EQ(std::count(events.begin(), events.end(), "command 408 1"), 4) << "each click's change, none of the program's";
}

TEST_F(Controls, OwnerDrawnListMeasuresDrawsAndDeletes) {
    open();
    // Set before the list exists, because WM_MEASUREITEM arrives inside CreateWindowExW.
    log.measuredHeight = 18;
    HWND list = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 5, 5, 80, 60, dialog,
                                reinterpret_cast<HMENU>(450), nullptr, nullptr);
    // An assertion and not an expectation, since the next lines read the first element.
    ASSERT_EQ(log.measured.size(), 1u) << "WM_MEASUREITEM at creation";
    EXPECT_EQ(log.measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(log.measured[0].CtlID, 450u);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    SetFocus(list);
    // Forgets the drawing done so far, so that the last record comes from the paint that follows.
    log.drawn.clear();
    UpdateWindow(dialog);
    ASSERT_FALSE(log.drawn.empty());
    EXPECT_EQ(log.drawn.back().itemID, static_cast<UINT>(-1)) << "an empty list's focus";
    EXPECT_EQ(log.drawn.back().itemAction, ODA_FOCUS);
    // Owner-drawn without LBS_HASSTRINGS, the list does not treat lParam as text: the value itself
    // becomes the item's data. 0x1111 is therefore a fit argument, though it points at nothing.
    SendMessageW(list, LB_ADDSTRING, 0, 0x1111);
    SendMessageW(list, LB_ADDSTRING, 0, 0x2222);
    // Eight WCHARs are 16 bytes, enough for the ULONG_PTR that LB_GETTEXT writes here in place of
    // characters.
    WCHAR data[8]{};
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(data)), static_cast<LRESULT>(sizeof(ULONG_PTR)));
    ULONG_PTR read = 0;
    // Copied bytewise because the buffer is declared as characters; reading it through a ULONG_PTR
    // pointer would break the aliasing and alignment rules.
    std::memcpy(&read, data, sizeof read);
    EXPECT_EQ(read, 0x2222u) << "without LBS_HASSTRINGS the text is the item data";
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // Cleared after the changes and before the paint, so exactly one full drawing of the two items
    // is counted.
    log.drawn.clear();
    UpdateWindow(dialog);
    ASSERT_EQ(log.drawn.size(), 2u);
    // Refers into the log's vector, so it has to be used up before anything is drawn again:
    // another push_back could move the elements.
    const DRAWITEMSTRUCT& second = log.drawn[1];
    EXPECT_EQ(second.CtlType, ODT_LISTBOX);
    EXPECT_EQ(second.CtlID, 450u);
    EXPECT_EQ(second.itemID, 1u);
    EXPECT_EQ(second.itemAction, ODA_DRAWENTIRE);
    // The list took the focus earlier and LB_SETCURSEL put the caret on this item, so both states
    // are set. Item 0 has neither.
    EXPECT_EQ(second.itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(second.itemData, 0x2222u);
    EXPECT_EQ(second.hwndItem, list);
    // At 18 a line, item 1 spans 18 to 36.
    EXPECT_EQ(second.rcItem.top, 18);
    EXPECT_EQ(second.rcItem.bottom, 36);
    EXPECT_EQ(log.drawn[0].itemState, 0u);
    // The records must come in item order, with the data still in them, so that an owner can free
    // what the data refers to.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ASSERT_EQ(log.deleted.size(), 2u) << "WM_DELETEITEM for each item at LB_RESETCONTENT";
    EXPECT_EQ(log.deleted[0].itemID, 0u);
    EXPECT_EQ(log.deleted[0].itemData, 0x1111u);
    EXPECT_EQ(log.deleted[1].itemData, 0x2222u);
    EXPECT_EQ(log.deleted[1].CtlType, ODT_LISTBOX);
}

TEST_F(Controls, MultiColumnListFlowsDownThenAcross) {
    open();
    // The window has no border, so its 39 pixels of height are client area and hold three rows of
    // 13.
    HWND list = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN, 5, 5, 120, 39, dialog, reinterpret_cast<HMENU>(450), nullptr, nullptr);
    SendMessageW(list, LB_SETCOLUMNWIDTH, 40, 0);
    add(450, LB_ADDSTRING, {u"1", u"2", u"3", u"4", u"5", u"6", u"7"});
    RECT r;
    // Index 4 falls in column 4 / 3 = 1 and row 4 % 3 = 1, hence left 40 and top 13.
    SendMessageW(list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 40) << "three rows of 13 a column";
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 80);
}

TEST_F(Controls, ListBoxScrollsByItsOwnBar) {
    open();
    for (int i = 0; i < 12; ++i) {
        // The letter makes the entries distinct, "Paper A" to "Paper L". The string is a local
        // that outlives the send.
        std::u16string t = u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        send(401, LB_ADDSTRING, 0, text(t.c_str()));
    }
    HWND list = item(401);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    // Positions are item indices, so twelve items give a range from 0 to 11.
    EXPECT_EQ(info.nMax, 11);
    RECT client, window;
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    // The page is the number of whole lines in view; a line cut off at the bottom does not count.
    EXPECT_EQ(info.nPage, static_cast<UINT>(client.bottom / 13));
    // The lower arrow of the bar in the frame.
    POINT arrow = at(list, client.right + 8, client.bottom - 4);
    // Confirms that the point lies on the bar before it is clicked, so a misplaced point fails
    // here and not as a puzzling scroll result. WM_NCHITTEST takes screen coordinates.
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELONG(arrow.x, arrow.y)), HTVSCROLL);
    click(arrow);
    EXPECT_EQ(send(401, LB_GETTOPINDEX), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    send(401, LB_SETCURSEL, 8);
    // The smallest top index that still shows item 8 as the last whole line. With a page of 5, for
    // example, that is 8 - 5 + 1 = 4.
    EXPECT_GE(send(401, LB_GETTOPINDEX), 8 - static_cast<int>(info.nPage) + 1) << "the selection is scrolled into view";
    send(401, LB_SETCURSEL, 9);
    UpdateWindow(dialog);
    save(dialog, "controls_dialog_scrolled_list.png");
}

// WS_EX_LEFTSCROLLBAR, and a mirrored layout, put the list's vertical bar
// left of its items, and its arrows work there; both together put it back.
TEST_F(Controls, LeftScrollBarStyleMovesTheListsBarToItsLeft) {
    // Local to this test and separate from the message rows of the same name at file level.
    struct Case {
        DWORD exStyle;
        bool left;
        const char* picture;
    } cases[] = {
        {WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT, true, "controls_dialog_left_bar_list.png"},
        {WS_EX_LAYOUTRTL, true, "controls_dialog_mirrored_list.png"},
        {WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exStyle);
        // Each pass gets a new dialog, so the styles of the pass before do not carry over.
        open();
        for (int i = 0; i < 12; ++i) send(401, LB_ADDSTRING, 0, text(u"Papel"));
        HWND list = item(401);
        SetWindowLongW(list, GWL_EXSTYLE, GetWindowLongW(list, GWL_EXSTYLE) | c.exStyle);
        // Changing the extended style does not lay out the frame again by itself. SWP_FRAMECHANGED
        // makes the window recompute its client area, and without it the bar would stay on its old
        // side.
        SetWindowPos(list, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        RECT client, window;
        GetClientRect(list, &client);
        GetWindowRect(list, &window);
        RECT onScreen = client;  // two points: the rectangle stays ordered, mirrored or not
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        // Whichever side has the bar keeps at least the bar's width between the window's edge and
        // the client area; the other side has less, just the border.
        EXPECT_EQ(onScreen.left - window.left >= bar, c.left);
        EXPECT_EQ(window.right - onScreen.right >= bar, !c.left);
        // Worked out from the rectangle already on the screen. In a mirrored window client x runs
        // from the right, so an offset in client coordinates would point the other way.
        POINT arrow{c.left ? onScreen.left - 8 : onScreen.right + 8, onScreen.bottom - 4};
        EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELONG(arrow.x, arrow.y)), HTVSCROLL);
        click(arrow);
        EXPECT_EQ(send(401, LB_GETTOPINDEX), 1);
        UpdateWindow(dialog);
        if (c.picture) save(dialog, c.picture);
        // Destroyed within the loop, because the next open() overwrites the handle. The pump after
        // it clears this dialog's messages before the next pass.
        DestroyWindow(dialog);
        pump();
    }
}

// --- COMBOBOX ---

TEST_F(Controls, ComboBoxAnswersItsMessages) {
    open();
    HWND combo = item(402);
    // The items end up as Portrait, Landscape, Rotated. A bad index in CB_SETCURSEL answers CB_ERR
    // and also clears the selection, so the later "rot" starts from none and picks 2, the
    // selection the checks below rely on.
    runCases(combo, {
                        {"add", CB_ADDSTRING, 0, text(u"Portrait"), 0},
                        {"add", CB_ADDSTRING, 0, text(u"Landscape"), 1},
                        {"-1 appends", CB_INSERTSTRING, static_cast<WPARAM>(-1), text(u"Rotated"), 2},
                        {"count", CB_GETCOUNT, 0, 0, 3},
                        {"no selection", CB_GETCURSEL, 0, 0, CB_ERR},
                        {"select", CB_SETCURSEL, 1, 0, 1},
                        {"bad index", CB_SETCURSEL, 5, 0, CB_ERR},
                        {"a bad index clears", CB_GETCURSEL, 0, 0, CB_ERR},
                        {"select by prefix", CB_SELECTSTRING, static_cast<WPARAM>(-1), text(u"rot"), 2},
                        {"text length", CB_GETLBTEXTLEN, 1, 0, 9},
                        {"bad index length", CB_GETLBTEXTLEN, 7, 0, CB_ERR},
                        {"find", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(u"landscape"), 1},
                        {"data", CB_SETITEMDATA, 0, 77, TRUE},
                        {"data read", CB_GETITEMDATA, 0, 0, 77},
                        {"closed", CB_GETDROPPEDSTATE, 0, 0, FALSE},
                        {"no edit control in a drop-down list", CB_GETEDITSEL, 0, 0, CB_ERR},
                        {"the field's height", CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0, 15},
                        {"an item's height", CB_GETITEMHEIGHT, 0, 0, 13},
                    });
    WCHAR buffer[16]{};
    EXPECT_EQ(send(402, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer)), 7);
    EXPECT_EQ(std::u16string(buffer), u"Rotated");
    EXPECT_EQ(GetWindowTextLengthW(combo), 7) << "the field shows the selection";
    // Setting the text of a drop-down list to an item's text selects that item, so the index goes
    // from 2 to 0.
    EXPECT_EQ(SetWindowTextW(combo, u"Portrait"), TRUE);
    EXPECT_EQ(send(402, CB_GETCURSEL), 0);
    RECT r;
    GetWindowRect(combo, &r);
    // The field's 15 and 6 more for its edges make 21. The owner-drawn combo box further down
    // shows the same 6: a field of 30 gives 36.
    EXPECT_EQ(r.bottom - r.top, 21) << "the combo box is its field; the rest of its height is the list's";
    // Removes the selected item. Two remain, and the field goes blank because its selection went
    // with the item.
    EXPECT_EQ(send(402, CB_DELETESTRING, 0), 2);
    EXPECT_EQ(GetWindowTextLengthW(combo), 0);
    EXPECT_EQ(take(), std::vector<std::string>{});
    HWND edit = GetDlgItem(item(403), 1001);
    ASSERT_NE(edit, nullptr) << "a drop-down combo box's edit control is 1001";
    // Text given to the combo box is passed on to its edit control.
    SetWindowTextW(item(403), u"Custom");
    EXPECT_EQ(GetWindowTextLengthW(edit), 6);
}

TEST_F(Controls, DroppedListOpensPicksAndCloses) {
    open();
    add(402, CB_ADDSTRING, {u"Portrait", u"Landscape", u"Rotated"});
    send(402, CB_SETCURSEL, 0);
    HWND combo = item(402);
    RECT r;
    GetWindowRect(combo, &r);
    // A drop-down list opens on a press in its field, not just on its button.
    click(POINT{r.left + 10, (r.top + r.bottom) / 2});
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), TRUE);
    // FindWindowW searches top-level windows, which the dropped list is: it has to reach beyond
    // its combo box and so is no child of it.
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    RECT dropped;
    GetWindowRect(list, &dropped);
    EXPECT_EQ(dropped.top, r.bottom);
    EXPECT_EQ(dropped.left, r.left);
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 3", "command 402 7"})) << "CBN_SETFOCUS, CBN_DROPDOWN";
    // The selection follows the mouse over the list; the picture shows it.
    RECT second;
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    POINT onSecond = at(list, 20, (second.top + second.bottom) / 2);
    // A move without buttons. Over the dropped list that is enough to shift the highlight.
    mouse(onSecond, 0);
    UpdateWindow(list);
    save(list, "controls_dropped_list.png");
    Pixels p = surfacePixels(list);
    // Sampled near the right edge, where the short texts do not reach, so the colour is the line's
    // background.
    EXPECT_EQ(p.at(p.width - 4, second.top + 1 + 2), 0x0A246Au) << "the line under the mouse in COLOR_HIGHLIGHT";
    EXPECT_EQ(p.at(p.width - 4, second.top - 2), 0xFFFFFFu) << "the line above in COLOR_WINDOW";
    save(dialog, "controls_dialog_dropped.png");
    mouse(onSecond, MOUSEEVENTF_LEFTDOWN);
    mouse(onSecond, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(send(402, CB_GETCURSEL), 1);
    // The mouse had already moved the highlight, yet no CBN_SELCHANGE came from that. The change
    // is told once, after the list has closed.
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 9", "command 402 8", "command 402 1"})) << "CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE";
}

// A dropped list of `entries` cut short: its scroll bar, whole lines and
// fewer of them than its entries; the lines it shows.
int linesShownOfMore(HWND list, int entries) {
    // Called with the list dropped. Its failures are recorded without ending the test, and the
    // number of lines lets the caller work out where the last entry must end up.
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "the list has its scroll bar";
    RECT client;
    GetClientRect(list, &client);
    const LRESULT lineHeight = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    EXPECT_GT(lineHeight, 0);
    // The expectation above does not stop the function, and the next lines divide by this height.
    if (lineHeight <= 0) return 0;
    EXPECT_EQ(client.bottom % lineHeight, 0) << "whole lines";
    const int shown = static_cast<int>(client.bottom / lineHeight);
    // Strictly fewer lines than entries: a list that showed them all would need no bar, and the
    // callers' scrolling checks would prove nothing.
    EXPECT_LT(shown, entries);
    return shown;
}

// A list longer than its drop shows whole lines and a scroll bar; the
// user pages down on the bar by mouse, the list stays dropped, and a click
// on the last entry, now shown, takes it.
TEST_F(Controls, ALongDroppedListScrollsByItsBarToItsLastEntry) {
    open();
    // Entries "Paper A" to "Paper T". The temporary string lives until send() returns.
    for (int i = 1; i <= 20; ++i) send(402, CB_ADDSTRING, 0, text((u"Paper " + std::u16string(1, u'A' + i - 1)).c_str()));
    send(402, CB_SETCURSEL, 0);
    RECT r;
    GetWindowRect(item(402), &r);
    click(POINT{r.left + 10, (r.top + r.bottom) / 2});
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(IsWindowVisible(list));
    RECT client;
    GetClientRect(list, &client);
    const int shown = linesShownOfMore(list, 20);
    save(list, "controls_dropped_long_list.png");
    // Pages down, a click on the bar's track just above its lower arrow.
    const POINT track = at(list, client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                           client.bottom - GetSystemMetrics(SM_CYVSCROLL) - 2);
    // Clicks at least as often as is needed to reach the end. The top index stops at 20 - shown,
    // so a surplus click changes nothing: with 8 lines shown it stops at 12.
    for (int page = 0; page < 20 / shown + 1; ++page) click(track);
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), TRUE) << "the bar's clicks leave the list dropped";
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 20 - shown);
    // Discards the focus and drop-down notifications, so the last check sees just what picking the
    // entry causes.
    take();
    RECT last;
    // The rectangle takes the scrolling into account. It can be clicked because entry 19 is now
    // the last line in view.
    SendMessageW(list, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&last));
    click(at(list, 20, (last.top + last.bottom) / 2));
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_EQ(send(402, CB_GETCURSEL), 19);
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 9", "command 402 8", "command 402 1"}));
}

// A combo box near its dialog's foot, made without a scroll bar, drops a
// long list: the list stays within the dialog, over the field where there
// is more room, whole lines high, and, cut short, it gets the scroll bar to
// reach its last entries.
TEST_F(Controls, ADroppedListStaysWithinItsWindowAndScrollsWhenCutShort) {
    open();
    RECT client;
    GetClientRect(dialog, &client);
    // The field starts 30 pixels above the dialog's foot, so there is hardly any room below it.
    // The height of 400 asks for a long drop, which the dialog's own height has to limit.
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 10,
                                 client.bottom - 30, 120, 400, dialog, reinterpret_cast<HMENU>(INT_PTR{420}),
                                 nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageW(combo, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), TRUE);
    // Thirty entries, more than the space over the field is meant to hold. The last characters run
    // past Z, which is no matter as they just need to differ.
    for (int i = 1; i <= 30; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Bin " + std::u16string(1, u'A' + i - 1)).c_str()));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    RECT field, window;
    GetWindowRect(combo, &field);
    GetWindowRect(dialog, &window);
    click(POINT{field.left + 10, (field.top + field.bottom) / 2});
    ASSERT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The list shows just over the field.
    HWND list = WindowFromPoint(POINT{field.left + 5, field.top - 3});
    ASSERT_NE(list, nullptr);
    char16_t cls[32] = {};
    GetClassNameW(list, cls, 32);
    // Stops here if something else lies at that point; the measurements below would otherwise be
    // of the wrong window.
    ASSERT_EQ(std::u16string(cls), u"ComboLBox");
    RECT dropped;
    GetWindowRect(list, &dropped);
    EXPECT_GE(dropped.top, window.top);
    EXPECT_LE(dropped.bottom, window.bottom) << "the list stays within its dialog";
    // The list's lower edge touches the field's upper edge, with neither gap nor overlap.
    EXPECT_EQ(dropped.bottom, field.top) << "over the field: there is more room there";
    const int shown = linesShownOfMore(list, 30);
    UpdateWindow(list);
    save(dialog, "controls_dropped_list_within_dialog.png");
    // The keys reach the combo box, which has had the focus since the click. End moves to entry
    // 29, and the list must scroll until that is its last line.
    press(VK_END);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 30 - shown) << "the last entry shown";
    press(VK_ESCAPE);
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

// A right-to-left field: WS_EX_LEFTSCROLLBAR puts the button at the left,
// the text (and a drop-down's edit control) beside it on the right.
TEST_F(Controls, ComboBoxButtonGoesLeftWithTheLeftScrollBarStyle) {
    open();
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Runs without the styles first, to show the usual layout, and then with them.
    for (DWORD ex : {0u, static_cast<DWORD>(WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT)}) {
        HWND combo = CreateWindowExW(ex, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 150, 120, 100, dialog,
                                     nullptr, nullptr, nullptr);
        // The edit control is the first child, found this way because this combo box was created
        // without an id.
        HWND edit = GetWindow(combo, GW_CHILD);
        ASSERT_NE(edit, nullptr);
        RECT r, field;
        GetWindowRect(edit, &r);
        GetWindowRect(combo, &field);
        if (ex) {
            // The distance from the field's edge to the text has to leave room for a button as
            // wide as a scroll bar. The other branch asks the same of the right side.
            EXPECT_GE(r.left - field.left, bar) << "the button is left of the text";
        } else {
            EXPECT_LE(r.right, field.right - bar);
        }
        // The next pass creates its combo box at the same place.
        DestroyWindow(combo);
    }
    // Also a combo box, despite the variable's name: a drop-down list, which draws its text itself
    // instead of through an edit control.
    HWND list = CreateWindowExW(WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                                150, 185, 120, 100, dialog, nullptr, nullptr, nullptr);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Derecha"));
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    UpdateWindow(dialog);
    save(dialog, "controls_dialog_combo_left_button.png");
}

// A mirrored field's dropped list is mirrored with it and stands from the
// field's right end, its items against its right edge.
TEST_F(Controls, AMirroredComboDropsAMirroredListFromItsRightEnd) {
    open();
    HWND combo = CreateWindowExW(WS_EX_LAYOUTRTL, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 150,
                                 150, 120, 100, dialog, nullptr, nullptr, nullptr);
    for (const char16_t* t : {u"Derecha", u"Izquierda"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // Wider than the field's 120, so the alignment can be told: with equal widths the left and
    // right edges would both match whichever side the list stood from.
    SendMessageW(combo, CB_SETDROPPEDWIDTH, 160, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    RECT field, list;
    GetWindowRect(combo, &field);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    EXPECT_EQ(list.right, field.right);
    EXPECT_EQ(list.right - list.left, 160);
    // The list reaches 40 pixels further left than the field, so this point, 4 in from the list's
    // left edge, is found just when the list really extends that way.
    HWND popup = WindowFromPoint(POINT{list.left + 4, field.bottom + 4});
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    RECT shown;
    GetWindowRect(popup, &shown);
    // The rectangle the combo box reported must agree with where the list's window actually
    // stands.
    EXPECT_EQ(shown.left, list.left);
    EXPECT_EQ(shown.right, list.right);
    UpdateWindow(popup);
    // Asserted directly and not through save(), so a failure ends the test at this line.
    ASSERT_TRUE(dx::saveWindowPng(popup, (outputDir() / "controls_dialog_mirrored_combo_list.png").string()));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
}

// The mean x of a control's dark (text) pixels, from its left edge, as a
// share of its width; -1 when nothing dark is drawn.
double inkCentre(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates, while GetPixel below reads through the dialog's
    // device context, so the rectangle is brought into the dialog's client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    HDC dc = GetDC(dialog);
    double sum = 0;
    int n = 0;
    // Leaves out two pixels on each side, so a border is not taken for text. A pixel counts when
    // red, green and blue are all below 0x60; the highlight colour 0x0A246A does not, as its last
    // channel is 0x6A.
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
        for (int x = r.left + 2; x < r.right - 2; ++x)
            if (COLORREF c = GetPixel(dc, x, y); (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) {
                sum += x - r.left;
                ++n;
            }
    ReleaseDC(dialog, dc);
    // The share makes the result independent of the control's width: a mean of 144 in a control
    // 180 wide gives 0.8. The -1 lies outside the range of real results, so a caller can tell a
    // blank control.
    return n ? sum / n / (r.right - r.left) : -1;
}

// WS_EX_RIGHT sets the text of a static, an edit field and a list box's
// items against the right edge, as a right-to-left language lays them out.
TEST_F(Controls, RightExtendedStyleSetsTextAgainstTheRightEdge) {
    open();
    for (const char16_t* cls : {u"ListBox", u"Static", u"Edit"})
        for (DWORD ex : {0u, static_cast<DWORD>(WS_EX_RIGHT)}) {
            // For the static and the edit field the window name is the shown text. The list box
            // does not show its name and gets the same word as an item below.
            HWND c = CreateWindowExW(ex, cls, u"Derecha", WS_CHILD | WS_VISIBLE, 10, 214, 180, 28, dialog, nullptr, nullptr, nullptr);
            ASSERT_NE(c, nullptr);
            SendMessageW(c, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
            if (std::u16string_view(cls) == u"ListBox") SendMessageW(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Derecha"));
            UpdateWindow(dialog);
            // The pixels are read back right after this, so the dialog and the control must both
            // have painted by now.
            UpdateWindow(c);
            if (ex && std::u16string_view(cls) == u"ListBox") save(dialog, "controls_dialog_right_list.png");
            const double centre = inkCentre(dialog, c);
            // Names the class and the style in a failure. Copying char16_t to char is enough here
            // because the class names are plain ASCII.
            SCOPED_TRACE(testing::Message() << std::string(cls, cls + std::char_traits<char16_t>::length(cls)) << " " << ex);
            // Catches the -1 of a control that drew no text, which would otherwise pass the
            // left-aligned check below.
            ASSERT_GT(centre, 0);
            if (ex) {
                // The band from 0.4 to 0.6 belongs to neither case, so centred text fails both
                // ways.
                EXPECT_GT(centre, 0.6);
            } else {
                EXPECT_LT(centre, 0.4);
            }
            DestroyWindow(c);
            // Repaints the place the control covered, so its text is not counted with that of the
            // next one.
            UpdateWindow(dialog);
        }
}

TEST_F(Controls, ComboBoxKeysOpenMoveAndCancel) {
    open();
    add(402, CB_ADDSTRING, {u"Portrait", u"Landscape", u"Rotated"});
    send(402, CB_SETCURSEL, 0);
    SetFocus(item(402));
    take();
    press(VK_DOWN);
    EXPECT_EQ(send(402, CB_GETCURSEL), 1);
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 1"})) << "a closed list moves at once";
    press(VK_F4);
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), TRUE);
    press(VK_ESCAPE);
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_TRUE(IsWindow(dialog)) << "Esc closes the list, not the dialog";
    // CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP. Had the dialog taken Esc as well, a command
    // from IDCANCEL, "command 2 0", would stand among them.
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 7", "command 402 10", "command 402 8"}));
    // Sent as one batch, with Alt down around the arrow key. Down by itself would move the
    // selection instead, as it did above.
    keys({{VK_MENU, false}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_MENU, true}});
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), TRUE) << "Alt+Down opens it";
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(send(402, CB_GETCURSEL), 2);
    EXPECT_EQ(send(402, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_TRUE(IsWindow(dialog));
    // With the keyboard the change is told while the list is still open, so CBN_SELCHANGE comes
    // before CBN_SELENDOK and CBN_CLOSEUP. A pick by mouse tells it last. Enter is used up here
    // too: no command from the default button follows.
    EXPECT_EQ(take(), (std::vector<std::string>{"command 402 7", "command 402 1", "command 402 9", "command 402 8"}));
}

TEST_F(Controls, DropDownEditTellsItsChanges) {
    open();
    add(403, CB_ADDSTRING, {u"Draft", u"Final"});
    HWND edit = GetDlgItem(item(403), 1001);
    // Writes "Final" into the edit control, which changes its text without a CBN_EDITCHANGE.
    send(403, CB_SETCURSEL, 1);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "the combo box's own writing is not an edit";
    // A click inside the edit control gives the combo box the focus, which the parent hears as the
    // combo box's own CBN_SETFOCUS.
    click(at(edit, 3, 3));
    keys({{'X', false}, {'X', true}});
    EXPECT_EQ(take(), (std::vector<std::string>{"command 403 3", "command 403 6", "command 403 5"})) << "CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE";
    press(VK_F4);
    EXPECT_EQ(send(403, CB_GETDROPPEDSTATE), TRUE) << "F4 in the edit control opens the list";
    press(VK_ESCAPE);
}

TEST_F(Controls, OwnerDrawnComboMeasuresItsFieldAsItemMinusOne) {
    open();
    // Needed before creation, since the control asks for both its heights while it is being made.
    log.measuredHeight = 20;
    HWND combo = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 5, 5, 90, 100, dialog,
                                 reinterpret_cast<HMENU>(451), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(log.measured.size(), 2u);
    // Two questions in a fixed order: the field first, as item -1, then the list's items, as item
    // 0.
    EXPECT_EQ(log.measured[0].itemID, static_cast<UINT>(-1));
    EXPECT_EQ(log.measured[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(log.measured[1].itemID, 0u);
    EXPECT_EQ(log.measured[1].CtlID, 451u);
    SendMessageW(combo, CB_ADDSTRING, 0, 5);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    log.drawn.clear();
    UpdateWindow(dialog);
    ASSERT_FALSE(log.drawn.empty());
    // Masked, because the field may carry further states such as focus. The bit tells an owner
    // that it is drawing the field and not a line of the list.
    EXPECT_EQ(log.drawn.back().itemState & ODS_COMBOBOXEDIT, ODS_COMBOBOXEDIT);
    EXPECT_EQ(log.drawn.back().CtlType, ODT_COMBOBOX);
    EXPECT_EQ(log.drawn.back().itemData, 5u);
    // As in the measuring, -1 stands for the field. The window grows with it, to 30 plus the 6 of
    // its edges.
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), CB_OKAY);
    RECT r;
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.bottom - r.top, 36);
}

// --- Scroll bars ---

TEST_F(Controls, ScrollInfoClampsThePosition) {
    open();
    HWND bar = item(404);
    // A change to the bar, with the position and the page that must result. The rows run on one
    // bar and build on each other, since a call leaves alone what its mask does not name.
    struct Clamp {
        const char* what;
        SCROLLINFO set;
        int pos;
        UINT page;
    } cases[] = {
        {"a control's range starts empty", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 5, 0}, 0, 0},
        {"range", {sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 100, 0, 50, 0}, 50, 0},
        {"the page clamps the position", {sizeof(SCROLLINFO), SIF_PAGE | SIF_POS, 0, 0, 10, 100, 0}, 91, 10},
        {"below the minimum", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -4, 0}, 0, 10},
        {"a page beyond the range is the range", {sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 500, 0, 0}, 0, 101},
        {"a new range clamps", {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 10, 20, 3, 30, 0}, 18, 3},
    };
    // The highest position is the maximum less the page plus one: 100 - 10 + 1 = 91, and 20 - 3 +
    // 1 = 18. A page of 500 is cut to the 101 positions of the range 0 to 100, which leaves 0 as
    // the single position.
    for (const Clamp& c : cases) {
        EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &c.set, TRUE), c.pos) << c.what;
        // Read back through the other call, to show that the clamped values were stored and not
        // merely answered.
        SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
        EXPECT_EQ(got.nPos, c.pos) << c.what;
        EXPECT_EQ(got.nPage, c.page) << c.what;
    }
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 12, TRUE), 18) << "SetScrollPos answers the position before";
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 12);
    int low = 0, high = 0;
    // The page of 3 set by the last row stays in force, which is what limits the next SBM_SETPOS
    // to 38.
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 40, TRUE));
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &low, &high));
    EXPECT_EQ(high, 40);
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 12);
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 70, TRUE), 12);
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 38) << "40 less the page of 3, plus one";
    // A cbSize that matches no known layout is refused, and the call answers 0. The next check
    // uses a bar number that does not exist.
    SCROLLINFO bad{sizeof bad - 1, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &bad, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(bar, 7, &bad));
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));
    EXPECT_FALSE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH)) << "no change";
    // A window's own bar comes and goes with its range.
    HWND plain = CreateWindowExW(0, u"Static", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 60, 60, dialog, nullptr, nullptr, nullptr);
    // A range of 100 with a page of 10 needs scrolling, so the window gains WS_VSCROLL and loses
    // the bar's width from its client area, without having asked for the style.
    SCROLLINFO need{sizeof need, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(plain, SB_VERT, &need, TRUE);
    RECT client;
    GetClientRect(plain, &client);
    EXPECT_TRUE(GetWindowLongW(plain, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(client.right, 60 - GetSystemMetrics(SM_CXVSCROLL));
    // From 0 to 0 there is nothing to scroll, which takes the bar away again.
    SCROLLINFO none{sizeof none, SIF_RANGE, 0, 0, 0, 0, 0};
    SetScrollInfo(plain, SB_VERT, &none, TRUE);
    EXPECT_FALSE(GetWindowLongW(plain, GWL_STYLE) & WS_VSCROLL);
    // Shows the bar by request, without a range having been set for it.
    EXPECT_TRUE(ShowScrollBar(plain, SB_HORZ, TRUE));
    GetClientRect(plain, &client);
    EXPECT_EQ(client.bottom, 60 - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(Controls, ScrollBarArrowsRepeatOnTheClockAndTheThumbDrags) {
    open();
    HWND bar = item(404);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    RECT client;
    GetClientRect(bar, &client);
    // Four pixels in from the right end, which lies on the right arrow.
    POINT right = at(bar, client.right - 4, client.bottom / 2);
    mouse(right, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 1 0"})) << "SB_LINERIGHT at the press";
    // The first repeat comes after the longer delay of 400, the later ones at steps of 100. The
    // queue is pumped after each step so that each repeat is delivered by itself.
    dx::advanceMessageClock(400);
    pump();
    dx::advanceMessageClock(100);
    pump();
    dx::advanceMessageClock(100);
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 1 0", "hscroll 404 1 0", "hscroll 404 1 0"})) << "held, it repeats as the clock moves";
    mouse(right, MOUSEEVENTF_LEFTUP);
    // Far longer than the repeat delay: if the release had not stopped the repeating, more scrolls
    // would show up here.
    dx::advanceMessageClock(1000);
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 8 0"})) << "SB_ENDSCROLL, and no more";
    // The shaft pages; the bar itself does not move.
    click(at(bar, client.right - 30, client.bottom / 2));
    // SB_PAGERIGHT, then SB_ENDSCROLL at the release.
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 3 0", "hscroll 404 8 0"}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    // The thumb: tracked, then dropped where it was let go.
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    int arrow = GetSystemMetrics(SM_CXHSCROLL);
    int shaft = client.right - 2 * arrow;
    // The thumb takes the page's share of the shaft, 10 of the 101 positions. The same sums are
    // needed here to know where to grab it and where it must be drawn.
    int thumb = shaft * 10 / 101;
    POINT grab = at(bar, arrow + thumb / 2, client.bottom / 2);
    mouse(grab, MOUSEEVENTF_LEFTDOWN);
    // Half the free travel is half of the 91 positions, 45.5, which the bar tells as 46.
    POINT half{grab.x + (shaft - thumb) / 2, grab.y};
    mouse(half, 0);
    SCROLLINFO track{sizeof track, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    // During a drag nTrackPos follows the mouse, while nPos keeps the last position the program
    // set.
    GetScrollInfo(bar, SB_CTL, &track);
    EXPECT_EQ(track.nTrackPos, 46);
    EXPECT_EQ(track.nPos, 0) << "the program moves the bar";
    Pixels p = surfacePixels(dialog);
    RECT place = placeOf(bar);
    // The centre of the thumb as it should be drawn for position 46 of 91, counted from the bar's
    // left end past its arrow.
    int centre = place.left + arrow + (shaft - thumb) * 46 / 91 + thumb / 2;
    EXPECT_EQ(p.at(centre, place.top + 5), 0xD4D0C8u) << "the thumb shows at the tracked place";
    mouse(half, MOUSEEVENTF_LEFTUP);
    // SB_THUMBTRACK while moving, SB_THUMBPOSITION at the release, then SB_ENDSCROLL. The two
    // thumb codes carry the position; the last carries 0.
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 5 46", "hscroll 404 4 46", "hscroll 404 8 0"}));
    SetFocus(bar);
    take();
    press(VK_RIGHT);
    press(VK_HOME);
    // A key press scrolls and its release ends the scroll, so there are two messages a key:
    // SB_LINERIGHT for Right and SB_LEFT for Home.
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 404 1 0", "hscroll 404 8 0", "hscroll 404 6 0", "hscroll 404 8 0"}));
}

TEST_F(Controls, WindowBarsSendTheirScrollsToTheWindow) {
    open();
    for (int i = 0; i < 12; ++i) send(401, LB_ADDSTRING, 0, text(u"line"));
    HWND list = item(401);
    RECT client;
    GetClientRect(list, &client);
    // Subclassed to hear the scrolls its own bar sends it.
    static std::vector<std::string>* scrolls;
    std::vector<std::string> seen;
    scrolls = &seen;
    auto spy = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_VSCROLL) scrolls->push_back(std::to_string(LOWORD(wParam)) + " " + std::to_string(lParam));
        // Handed on, so the list still scrolls and its top index can be checked afterwards.
        return DefSubclassProc(hwnd, message, wParam, lParam);
    };
    SetWindowSubclass(list, spy, 1, 0);
    POINT down = at(list, client.right + 8, client.bottom - 4);
    mouse(down, MOUSEEVENTF_LEFTDOWN);
    dx::advanceMessageClock(400);
    pump();
    mouse(down, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 0", "1 0", "8 0"})) << "SB_LINEDOWN, repeated, SB_ENDSCROLL; lParam null";
    // One line for the press and one for the single repeat.
    EXPECT_EQ(send(401, LB_GETTOPINDEX), 2);
    // The vector is a local of this test. The subclass is removed and the pointer cleared before
    // it goes, so messages sent while the dialog closes do not write to it.
    RemoveWindowSubclass(list, spy, 1);
    scrolls = nullptr;
}

// --- msctls_updown32 ---

TEST_F(Controls, UpDownAnswersItsMessages) {
    open();
    HWND updown = item(406);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), item(405)) << "UDS_AUTOBUDDY takes the window before it";
    // The rows run on from one another. With the range -5 to 10, asking for 40 stores 10, and the
    // next call answers that 10 as the earlier position. 65536 does not fit in 16 bits, so it
    // needs the 32-bit messages. UDM_SETBASE answers the base before, or 0 when it refuses, so the
    // refused 8 leaves 16 to be answered by the last row.
    runCases(updown, {
                         {"the default range: 0 upper, 100 lower", UDM_GETRANGE, 0, 0, MAKELONG(0, 100)},
                         {"MAKELONG(upper, lower)", UDM_SETRANGE, 0, MAKELONG(10, static_cast<WORD>(-5)), 0},
                         {"read in halves", UDM_GETRANGE, 0, 0, MAKELONG(10, static_cast<WORD>(-5))},
                         {"set answers the one before", UDM_SETPOS, 0, MAKELONG(7, 0), 0},
                         {"beyond the range is clamped", UDM_SETPOS, 0, MAKELONG(40, 0), 7},
                         {"at the upper end", UDM_GETPOS, 0, 0, MAKELONG(10, 0)},
                         {"32 bits", UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000, 0},
                         {"32-bit position", UDM_SETPOS32, 0, 65536, 10},
                         {"read 32", UDM_GETPOS32, 0, 0, 65536},
                         {"base 16", UDM_SETBASE, 16, 0, 10},
                         {"no base 8", UDM_SETBASE, 8, 0, 0},
                         {"base 10 again", UDM_SETBASE, 10, 0, 16},
                     });
    EXPECT_EQ(windowTextOf(item(405)), u"65,536") << "UDS_SETBUDDYINT shows it, with thousands";
    // Written by the program behind the up-down's back. The position is read from the buddy's
    // text, so the bad text shows in the next answers: in the high word of UDM_GETPOS and in the
    // flag of UDM_GETPOS32.
    SetWindowTextW(item(405), u"12x");
    LRESULT bad = SendMessageW(updown, UDM_GETPOS, 0, 0);
    EXPECT_NE(HIWORD(bad), 0) << "a buddy text that is no number";
    BOOL error = FALSE;
    SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    EXPECT_TRUE(error);
    SetWindowTextW(item(405), u"1,234");
    // The thousands separator the control writes is also accepted when it reads.
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1234);
    EXPECT_FALSE(error);
    // Pairs of seconds held and step: 2 at once, 10 after one second.
    UDACCEL accels[] = {{0, 2}, {1, 10}};
    EXPECT_EQ(SendMessageW(updown, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accels)), TRUE);
    UDACCEL read[5]{};
    EXPECT_EQ(SendMessageW(updown, UDM_GETACCEL, 5, reinterpret_cast<LPARAM>(read)), 2);
    EXPECT_EQ(read[1].nInc, 10u);
    // Room for one: one copied, the count of all answered.
    UDACCEL one[2]{};
    EXPECT_EQ(SendMessageW(updown, UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(one)), 2);
    EXPECT_EQ(one[0].nInc, 2u);
    // The second entry is still zero, which shows that the control kept to the one entry of room
    // it was told about.
    EXPECT_EQ(one[1].nInc, 0u);
    // UDS_ALIGNRIGHT: at the buddy's right edge, as tall as it; the buddy narrowed.
    RECT buddy, self;
    GetWindowRect(item(405), &buddy);
    GetWindowRect(updown, &self);
    EXPECT_EQ(self.top, buddy.top);
    EXPECT_EQ(self.bottom, buddy.bottom);
    // The up-down overlaps its narrowed buddy by two pixels.
    EXPECT_EQ(self.left, buddy.right - 2);
    EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(Controls, UpDownAsksTellsAndRepeats) {
    open();
    HWND updown = item(406);
    SendMessageW(updown, UDM_SETRANGE32, 0, 10);
    // Starts at 3 so that the steps to 4 and 5 stay clear of both ends of the range.
    SendMessageW(updown, UDM_SETPOS32, 0, 3);
    RECT r;
    GetClientRect(updown, &r);
    POINT up = at(updown, r.right / 2, 2);
    // The press steps once, from 3 to 4, and the repeat after 400 steps again to 5.
    mouse(up, MOUSEEVENTF_LEFTDOWN);
    dx::advanceMessageClock(400);
    pump();
    mouse(up, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 5);
    EXPECT_EQ(windowTextOf(item(405)), u"5");
    // The parent is asked before a step and told the new position after it, and this pair comes
    // once for the press and once for the repeat.
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 406 -722", "vscroll 406 4 4", "notify 406 -722", "vscroll 406 4 5", "vscroll 406 8 5"}))
        << "UDN_DELTAPOS, SB_THUMBPOSITION, repeated; SB_ENDSCROLL at the release";
    // recordingProc passes this on as the answer to UDN_DELTAPOS. It has to go back to 0 before
    // the steps further down, which need the parent's consent.
    log.deltaAnswer = 1;
    dx::advanceMessageClock(1000);
    click(at(updown, r.right / 2, r.bottom - 2));
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 5) << "a nonzero answer refuses the step";
    // The question and the end of the scroll are still heard; what is missing is the
    // SB_THUMBPOSITION of a step that took place.
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 406 -722", "vscroll 406 8 5"}));
    log.deltaAnswer = 0;
    SetFocus(item(405));
    take();
    // Sent to the edit control, which has the focus. The up-down steps because it watches its
    // buddy's arrow keys.
    press(VK_UP);
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 6) << "UDS_ARROWKEYS: the buddy's arrows step it";
    SendMessageW(updown, UDM_SETPOS32, 0, 10);
    press(VK_UP);
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 10) << "no UDS_WRAP: it stays at the end";
    std::vector<std::string> events = take();
    // The log holds two key presses. The ends suffice here: the first step was asked about, and
    // the last scroll ended with the position still at 10.
    EXPECT_EQ(events.front(), "notify 406 -722");
    EXPECT_EQ(events.back(), "vscroll 406 8 10");
}

TEST_F(Controls, UpDownWrapsWhenAsked) {
    open();
    HWND buddy = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 212, 50, 20, dialog, reinterpret_cast<HMENU>(460), nullptr, nullptr);
    HWND updown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNLEFT | UDS_HORZ, 0, 0, 16, 20,
                                  dialog, reinterpret_cast<HMENU>(461), nullptr, nullptr);
    // Named outright, as this up-down is created without UDS_AUTOBUDDY.
    SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // The upper end comes first in MAKELONG, so this is 1 to 3, and the position set next is
    // already at the top.
    SendMessageW(updown, UDM_SETRANGE, 0, MAKELONG(3, 1));
    SendMessageW(updown, UDM_SETPOS, 0, 3);
    RECT r, b;
    GetWindowRect(updown, &r);
    GetWindowRect(buddy, &b);
    EXPECT_EQ(r.right, b.left + 2) << "UDS_ALIGNLEFT";
    GetClientRect(updown, &r);
    // In a horizontal up-down the right half steps upward, so from 3 it wraps to 1.
    click(at(updown, r.right - 3, r.bottom / 2));
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS, 0, 0), 1) << "past the upper end to the lower";
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 461 -722", "hscroll 461 4 1", "hscroll 461 8 1"})) << "UDS_HORZ: WM_HSCROLL";
}

// --- msctls_trackbar32 ---

TEST_F(Controls, TrackBarAnswersItsMessages) {
    open();
    // Unlike the up-down's, this range is packed with the minimum first. From -10 to 40, a
    // position of 99 becomes 40, and lowering the maximum to 30 pulls it back again. With the
    // minimum at 0 and a tick at steps of 10, the ticks are 0, 10, 20 and 30, which makes four.
    runCases(item(407), {
                            {"default range", TBM_GETRANGEMAX, 0, 0, 100},
                            {"MAKELONG(min, max)", TBM_SETRANGE, TRUE, MAKELONG(static_cast<WORD>(-10), 40), 0},
                            {"min", TBM_GETRANGEMIN, 0, 0, -10},
                            {"max", TBM_GETRANGEMAX, 0, 0, 40},
                            {"set", TBM_SETPOS, TRUE, 25, 0},
                            {"read", TBM_GETPOS, 0, 0, 25},
                            {"clamped", TBM_SETPOS, TRUE, 99, 0},
                            {"at max", TBM_GETPOS, 0, 0, 40},
                            {"a new maximum clamps", TBM_SETRANGEMAX, TRUE, 30, 0},
                            {"pulled back", TBM_GETPOS, 0, 0, 30},
                            {"new minimum", TBM_SETRANGEMIN, TRUE, 0, 0},
                            {"page answers the one before", TBM_SETPAGESIZE, 0, 5, 20},
                            {"line answers the one before", TBM_SETLINESIZE, 0, 2, 1},
                            {"tick frequency", TBM_SETTICFREQ, 10, 0, 0},
                            {"ticks: the ends and 10, 20", TBM_GETNUMTICS, 0, 0, 4},
                            {"a tick outside the range", TBM_SETTIC, 0, 31, FALSE},
                        });
    EXPECT_EQ(take(), std::vector<std::string>{}) << "none for the program's own changes";
}

TEST_F(Controls, TrackBarKeysPagesAndThumb) {
    open();
    HWND track = item(407);
    // Set with the position at 0, so Right goes to 1, Page Down to 11 and End to 50.
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELONG(0, 50));
    SendMessageW(track, TBM_SETPAGESIZE, 0, 10);
    SetFocus(track);
    take();
    press(VK_RIGHT);
    press(VK_NEXT);
    press(VK_END);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 50);
    press(VK_HOME);
    // One pair a key: TB_LINEDOWN, TB_PAGEDOWN, TB_BOTTOM and TB_TOP, each closed by TB_ENDTRACK.
    // Their high word is 0 though the thumb has moved, so a parent has to ask for the position
    // with TBM_GETPOS.
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 407 1 0", "hscroll 407 8 0", "hscroll 407 3 0", "hscroll 407 8 0", "hscroll 407 7 0",
                                                 "hscroll 407 8 0", "hscroll 407 6 0", "hscroll 407 8 0"}));
    RECT channel, thumb;
    SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    int y = (thumb.top + thumb.bottom) / 2;
    // Near the far end of the channel, yet the press moves one page toward it, from 0 to 10, and
    // does not jump to the place pressed.
    click(at(track, channel.right - 3, y));
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 407 3 0", "hscroll 407 8 0"})) << "TB_PAGEDOWN toward the press, TB_ENDTRACK";
    // Asked again because the page moved the thumb, and the drag has to start on it.
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    POINT grab = at(track, (thumb.left + thumb.right) / 2, y);
    // Keeps this press from being paired with the click before it.
    dx::advanceMessageClock(1000);
    mouse(grab, MOUSEEVENTF_LEFTDOWN);
    int travel = channel.right - channel.left - 11 - 1;
    // The travel covers 50 units, so 20 / 50 of it takes the thumb 20 units on, from 10 to 30.
    POINT to{grab.x + travel * 20 / 50, grab.y};
    mouse(to, 0);
    mouse(to, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 30);
    // The same sequence as a scroll bar's, but the track bar moves its own thumb: the position is
    // 30 without the parent doing anything.
    EXPECT_EQ(take(), (std::vector<std::string>{"hscroll 407 5 30", "hscroll 407 4 30", "hscroll 407 8 0"}));
    UpdateWindow(dialog);
    Pixels p = surfacePixels(dialog);
    // Read after the drag, as the pixels checked below lie on the thumb and just left of it.
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    RECT place = placeOf(track);
    EXPECT_EQ(p.at(place.left + (thumb.left + thumb.right) / 2, place.top + thumb.top + 4), 0xD4D0C8u) << "the thumb's face at its place";
    EXPECT_EQ(p.at(place.left + thumb.left - 3, place.top + (channel.top + channel.bottom) / 2), 0xFFFFFFu) << "the channel beside it";
}

// --- The dialog's picture ---

TEST_F(Controls, TheDialogsPictureShowsEachControl) {
    open();
    add(401, LB_ADDSTRING, {u"Letter", u"Legal", u"A4", u"A3"});
    send(401, LB_SETCURSEL, 2);
    add(402, CB_ADDSTRING, {u"Portrait", u"Landscape"});
    send(402, CB_SETCURSEL, 1);
    add(403, CB_ADDSTRING, {u"Draft"});
    send(403, CB_SETCURSEL, 0);
    // Used for two bars, 404 and 409, so the picture shows both at the same position.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 40, 0};
    SetScrollInfo(item(404), SB_CTL, &info, TRUE);
    SetScrollInfo(item(409), SB_CTL, &info, TRUE);
    SendMessageW(item(406), UDM_SETRANGE32, 0, 99);
    SendMessageW(item(406), UDM_SETPOS32, 0, 42);
    SendMessageW(item(407), TBM_SETTICFREQ, 10, 0);
    SendMessageW(item(407), TBM_SETPOS, TRUE, 60);
    // Must be given before the tabbed texts can line up in columns; the stop is in dialog units,
    // not pixels.
    int stops[] = {40};
    send(408, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    add(408, LB_ADDSTRING, {u"Tray 1\tA4", u"Tray 2\tLetter", u"Manual\tAny"});
    send(408, LB_SETSEL, TRUE, 1);
    send(408, LB_SETSEL, TRUE, 2);
    // Puts the focus on the list whose selected line is sampled below.
    SetFocus(item(401));
    UpdateWindow(dialog);
    save(dialog, "controls_dialog.png");
    Pixels p = surfacePixels(dialog);
    RECT list = placeOf(item(401));
    RECT r;
    send(401, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    POINT origin{0, 0};
    MapWindowPoints(item(401), nullptr, &origin, 1);
    RECT frame;
    GetWindowRect(item(401), &frame);
    // The item's rectangle is in client coordinates, while the list's place in the picture starts
    // at its outer corner. This difference is the thickness of the frame on the left and at the
    // top.
    int dx = origin.x - frame.left, dy = origin.y - frame.top;
    EXPECT_EQ(p.at(list.left + dx + r.right - 3, list.top + dy + r.top + 2), 0x0A246Au) << "the selected line in COLOR_HIGHLIGHT";
    // Two pixels above the selected line, so the pair of checks finds the edge between selected
    // and unselected lines.
    EXPECT_EQ(p.at(list.left + dx + r.right - 3, list.top + dy + r.top - 2), 0xFFFFFFu) << "the line above it in COLOR_WINDOW";
    RECT bar = placeOf(item(404));
    int arrow = GetSystemMetrics(SM_CXHSCROLL), shaft = bar.right - bar.left - 2 * arrow, thumb = shaft * 20 / 101;
    // The positions run from 0 to 100 - 20 + 1 = 81, so position 40 puts the thumb 40 / 81 along
    // its free travel.
    int thumbLeft = bar.left + arrow + (shaft - thumb) * 40 / 81;
    EXPECT_EQ(p.at(thumbLeft + thumb / 2, bar.top + 5), 0xD4D0C8u) << "the scroll bar's thumb at 40 of 81";
    EXPECT_EQ(windowTextOf(item(405)), u"42");
}

}  // namespace
