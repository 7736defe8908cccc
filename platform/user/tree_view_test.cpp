// SysTreeView32 and image lists: answers to the tree's messages (walks
// after inserts and deletes, stale handles), what the parent hears under
// SendInput (a vetoed selection among them), styles set after creation,
// image drawing, and the tree's picture.
#include "input_test_support.h"
#include "picture_test_support.h"

#include "dx/window_system.h"
#include "win/commctrl.h"
#include "win/modules.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dx::user::test::outputDir;
using dx::user::test::placeOf;
using dx::user::test::surfacePixels;

// The tree's control id in the dialog that open() creates; recordingProc() ignores notifications
// from any other id.
constexpr int kTree = 501;
// The codes are negative numbers held in a UINT and run downwards, so recordingProc() can test
// them as a range with TVN_DELETEITEMW at its low end and TVN_SELCHANGINGW at its high end.
static_assert(static_cast<int>(TVN_SELCHANGINGW) == -450);
static_assert(static_cast<int>(TVN_SELCHANGEDW) == -451);

// What the parent hears, in order: "code" for NM_ codes, "code action param" for TVN_ codes.
struct Heard {
    std::vector<std::string> events;
    // Nonzero refuses the selection, and keeps refusing until a test sets it back to 0.
    LRESULT changingAnswer = 0;  // TVN_SELCHANGINGW's
    LRESULT clickAnswer = 0;     // NM_CLICK's
    HTREEITEM deleteOnChanging = nullptr;  // deleted by the parent while it hears of a selection
};
// Points at the running fixture's log from SetUp() to TearDown(); while it is null,
// recordingProc() leaves notifications alone.
Heard* heard = nullptr;

std::string name(UINT code) {
    switch (code) {
    case NM_CLICK: return "click";
    case NM_DBLCLK: return "dblclk";
    case NM_RETURN: return "return";
    case NM_SETFOCUS: return "setfocus";
    case NM_KILLFOCUS: return "killfocus";
    case TVN_SELCHANGINGW: return "selchanging";
    case TVN_SELCHANGEDW: return "selchanged";
    case TVN_ITEMEXPANDINGW: return "expanding";
    case TVN_ITEMEXPANDEDW: return "expanded";
    case TVN_DELETEITEMW: return "delete";
    // An unexpected code is recorded as its signed number, so it shows in a failed comparison
    // instead of vanishing.
    default: return std::to_string(static_cast<int>(code));
    }
}

INT_PTR CALLBACK recordingProc(HWND dlg, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_NOTIFY || !heard) return FALSE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom != kTree) return FALSE;
    std::string e = name(header->code);
    LRESULT answer = 0;
    if (header->code >= TVN_DELETEITEMW && header->code <= TVN_SELCHANGINGW) {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
        // A deletion describes its item in itemOld; the other codes handled here use itemNew.
        const TVITEMW& item = header->code == TVN_DELETEITEMW ? nm->itemOld : nm->itemNew;
        // For example "selchanging 1 11": the action is 1 (by mouse) and the item's parameter is
        // 11.
        e += " " + std::to_string(nm->action) + " " + std::to_string(item.lParam);
        if (header->code == TVN_SELCHANGINGW) answer = heard->changingAnswer;
        if (header->code == TVN_SELCHANGINGW && heard->deleteOnChanging) {
            HTREEITEM doomed = heard->deleteOnChanging;
            // Cleared before the message is sent, so the deletion happens once even if it leads to
            // another selection notice.
            heard->deleteOnChanging = nullptr;
            SendMessageW(header->hwndFrom, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(doomed));
        }
    }
    if (header->code == NM_CLICK) answer = heard->clickAnswer;
    // Recorded after any nested deletion, so the "delete" event stands before the "selchanging"
    // that set it off.
    heard->events.push_back(e);
    // A dialog procedure's TRUE only says the message was handled; the answer the tree reads
    // travels in DWLP_MSGRESULT.
    SetWindowLongPtrW(dlg, DWLP_MSGRESULT, answer);
    return TRUE;
}

LPARAM ptr(const void* p) { return reinterpret_cast<LPARAM>(p); }

// A COLORREF as the surface's pixels hold it (0xRRGGBB).
DWORD rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class TreeView : public testing::Test {
protected:
    void SetUp() override { heard = &log; }
    void TearDown() override {
        // The dialog goes before the image list, so the tree never outlives a list it may still
        // draw from. The log stays connected until the last messages are pumped.
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        if (images) ImageList_Destroy(images);
        pump();
        heard = nullptr;
    }
    void pump() { dx::user::test::pumpDialogMessages(dialog); }
    void open() {
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(500), nullptr, recordingProc, 0);
        ASSERT_NE(dialog, nullptr);
        tree = GetDlgItem(dialog, kTree);
        ASSERT_NE(tree, nullptr);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        // Focus starts on the OK button and the log starts empty, so a test's first click in the
        // tree is heard as "setfocus" before anything else.
        SetFocus(GetDlgItem(dialog, IDOK));
        pump();
        log.events.clear();
    }
    // Goes to whatever window the tree member holds; a test may point it at another tree, and all
    // the helpers follow.
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(tree, message, wParam, lParam); }
    // An item of text and parameter; branches start opened with a button.
    HTREEITEM add(HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM param, bool branch = false, int image = 0) {
        // Returns null when the tree refuses the insertion, which the tests use for stale parents
        // and misplaced siblings.
        TVINSERTSTRUCTW in{};
        in.hParent = parent;
        in.hInsertAfter = after;
        // Only a branch passes TVIF_CHILDREN, so a leaf makes no statement about children and the
        // tree goes by what it really holds.
        in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | (branch ? TVIF_CHILDREN : 0u);
        in.item.pszText = const_cast<LPWSTR>(text);
        in.item.lParam = param;
        in.item.iImage = image;
        in.item.iSelectedImage = image;
        in.item.cChildren = branch ? 1 : 0;
        in.item.state = branch ? TVIS_EXPANDED : 0;
        in.item.stateMask = TVIS_EXPANDED;
        return reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMW, 0, ptr(&in)));
    }
    HTREEITEM next(UINT how, HTREEITEM from = nullptr) { return reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, how, ptr(from))); }
    // "(none)" stands for a refused handle, which keeps it apart from an item whose text is empty.
    // At most 31 characters come back, plus the terminator.
    std::u16string textOf(HTREEITEM item) {
        WCHAR buffer[32]{};
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buffer;
        it.cchTextMax = 32;
        return send(TVM_GETITEMW, 0, ptr(&it)) ? std::u16string(buffer) : u"(none)";
    }
    // The texts of the shown rows, top to bottom, by TVGN_FIRSTVISIBLE and TVGN_NEXTVISIBLE.
    std::vector<std::u16string> shown() {
        std::vector<std::u16string> out;
        for (HTREEITEM i = next(TVGN_FIRSTVISIBLE); i; i = next(TVGN_NEXTVISIBLE, i)) out.push_back(textOf(i));
        return out;
    }
    RECT rectOf(HTREEITEM item, BOOL textOnly) {
        RECT r{};
        // TVM_GETITEMRECT takes the item's handle in the first bytes of the very RECT it then
        // fills.
        std::memcpy(&r, &item, sizeof item);
        EXPECT_TRUE(send(TVM_GETITEMRECT, textOnly, ptr(&r)));
        return r;
    }
    POINT screen(POINT client) {
        ClientToScreen(tree, &client);
        return client;
    }
    // The middle of the text in screen coordinates, as mouse() needs. The item must be in a shown
    // row, or rectOf() fails the test.
    POINT labelOf(HTREEITEM item) {
        RECT r = rectOf(item, TRUE);
        return screen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    void mouse(POINT at, DWORD flags) {
        INPUT in = dx::user::test::mouseInput(at, flags);
        SendInput(1, &in, sizeof(INPUT));
        // Pumped after each event, so a press is fully dealt with before the release is sent.
        pump();
    }
    void click(POINT at) {
        mouse(at, MOUSEEVENTF_LEFTDOWN);
        mouse(at, MOUSEEVENTF_LEFTUP);
        dx::advanceMessageClock(1000);  // the next click is not a double click
    }
    void press(WORD vk) {
        dx::user::test::sendKeys({{vk, false}, {vk, true}});
        pump();
    }
    // Hands over what was heard and empties the log, so each comparison covers only what happened
    // since the last one.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log.events);
        return out;
    }
    // A small tree: Paper (Letter, A4), Finishing (Staple), Quality.
    void fill() {
        // A child's parameter is its parent's times ten plus its place: Letter and A4 under Paper
        // (1) are 11 and 12, Staple under Finishing (2) is 21. This lets the expected events be
        // read without the handles.
        paper = add(TVI_ROOT, TVI_LAST, u"Paper", 1, true);
        letter = add(paper, TVI_LAST, u"Letter", 11);
        a4 = add(paper, TVI_LAST, u"A4", 12);
        finishing = add(TVI_ROOT, TVI_LAST, u"Finishing", 2, true);
        staple = add(finishing, TVI_LAST, u"Staple", 21);
        quality = add(TVI_ROOT, TVI_LAST, u"Quality", 3);
    }
    Heard log;
    HWND dialog = nullptr, tree = nullptr;
    HIMAGELIST images = nullptr;
    HTREEITEM paper{}, letter{}, a4{}, finishing{}, staple{}, quality{};
};

TEST_F(TreeView, WalksFollowInsertsAndDeletes) {
    open();
    fill();
    HTREEITEM first = add(TVI_ROOT, TVI_FIRST, u"Layout", 4);
    HTREEITEM b5 = add(paper, letter, u"B5", 13);
    // Punch sorts before Staple, then fold before Punch. Compared by raw character codes, the
    // lower-case f would come after both, so the order also shows that case is ignored.
    HTREEITEM sorted = add(finishing, TVI_SORT, u"Punch", 22);
    HTREEITEM sortedFirst = add(finishing, TVI_SORT, u"fold", 23);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"Layout", u"Paper", u"Letter", u"B5", u"A4", u"Finishing", u"fold", u"Punch", u"Staple", u"Quality"}));
    struct Walk {
        const char* what;
        UINT how;
        HTREEITEM from, expected;
    };
    const Walk walks[] = {
        {"the first top-level item", TVGN_ROOT, nullptr, first},
        {"its next sibling", TVGN_NEXT, first, paper},
        {"back", TVGN_PREVIOUS, paper, first},
        {"nothing before the first", TVGN_PREVIOUS, first, nullptr},
        {"a first child", TVGN_CHILD, paper, letter},
        {"the root's first child", TVGN_CHILD, nullptr, first},
        {"a leaf has no child", TVGN_CHILD, quality, nullptr},
        {"a parent", TVGN_PARENT, b5, paper},
        {"a top-level item has no parent", TVGN_PARENT, paper, nullptr},
        {"inserted after a sibling", TVGN_NEXT, b5, a4},
        {"the next shown row leaves the branch", TVGN_NEXTVISIBLE, a4, finishing},
        {"the row before goes into it", TVGN_PREVIOUSVISIBLE, finishing, a4},
        {"the last shown row", TVGN_LASTVISIBLE, nullptr, quality},
        {"sorted, case ignored", TVGN_NEXT, sortedFirst, sorted},
        {"the top row", TVGN_FIRSTVISIBLE, nullptr, first},
        {"no caret yet", TVGN_CARET, nullptr, nullptr},
        {"no drop target yet", TVGN_DROPHILITE, nullptr, nullptr},
        {"an unknown walk", 0x20, paper, nullptr},
    };
    // Each walk names its start and its end, and a null end means the tree must answer 0 rather
    // than the nearest item.
    for (const Walk& w : walks) EXPECT_EQ(next(w.how, w.from), w.expected) << w.what;
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_DROPHILITE, ptr(a4)));
    EXPECT_EQ(next(TVGN_DROPHILITE), a4);
    EXPECT_EQ(send(TVM_GETITEMSTATE, ptr(a4), TVIS_DROPHILITED), TVIS_DROPHILITED);
    // A zero item clears the drop target and still counts as success.
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_DROPHILITE, 0));
    // Six items from fill() and the four added here.
    EXPECT_EQ(send(TVM_GETCOUNT), 10);

    EXPECT_TRUE(send(TVM_EXPAND, TVE_COLLAPSE, ptr(paper)));
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, paper), finishing) << "a closed branch hides its items";
    RECT hidden{};
    // A handle goes in and FALSE comes back: Letter still exists, but without a row it has no
    // rectangle.
    std::memcpy(&hidden, &letter, sizeof letter);
    EXPECT_FALSE(send(TVM_GETITEMRECT, TRUE, ptr(&hidden)));
    EXPECT_FALSE(send(TVM_EXPAND, TVE_EXPAND, ptr(quality))) << "a leaf does not open";
    // Opened again, which shows that the toggle works both ways.
    EXPECT_TRUE(send(TVM_EXPAND, TVE_TOGGLE, ptr(paper)));

    take();
    EXPECT_TRUE(send(TVM_DELETEITEM, 0, ptr(paper)));
    // The children go in their order in the tree, not that of their parameters: B5 (13) was
    // inserted between Letter (11) and A4 (12). Paper goes last, so no item outlives its parent.
    EXPECT_EQ(take(), (std::vector<std::string>{"delete 0 11", "delete 0 13", "delete 0 12", "delete 0 1"})) << "the subtree, children first";
    // Ten less Paper and its three children.
    EXPECT_EQ(send(TVM_GETCOUNT), 6);
    EXPECT_EQ(next(TVGN_NEXT, first), finishing);
    // Handles of deleted items are stale, and stay so.
    EXPECT_EQ(textOf(letter), u"(none)");
    EXPECT_EQ(next(TVGN_NEXT, a4), nullptr);
    EXPECT_FALSE(send(TVM_DELETEITEM, 0, ptr(b5)));
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_CARET, ptr(letter)));
    EXPECT_EQ(add(paper, TVI_LAST, u"Orphan", 9), nullptr) << "a stale parent";
    EXPECT_EQ(add(TVI_ROOT, staple, u"Stray", 9), nullptr) << "an item after one of another parent";
    HTREEITEM again = add(TVI_ROOT, TVI_LAST, u"Again", 5);
    // A new item must not reuse a freed handle, or a program still holding the old one would reach
    // the wrong item.
    EXPECT_NE(again, paper);
    EXPECT_NE(again, letter);
    // TVI_ROOT stands for the whole tree here, and deleting it empties the tree.
    EXPECT_TRUE(send(TVM_DELETEITEM, 0, ptr(TVI_ROOT)));
    EXPECT_EQ(send(TVM_GETCOUNT), 0);
    EXPECT_EQ(next(TVGN_ROOT), nullptr);
    EXPECT_EQ(next(TVGN_FIRSTVISIBLE), nullptr);
}

TEST_F(TreeView, ItemsReadAndWriteTheirFields) {
    open();
    fill();
    TVITEMW it{};
    WCHAR buffer[4]{};
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    it.hItem = paper;
    it.pszText = buffer;
    // Room for three characters and the terminator, so "Paper" must come back as "Pap".
    it.cchTextMax = 4;
    it.stateMask = 0xFFFFFFFFu;
    ASSERT_TRUE(send(TVM_GETITEMW, 0, ptr(&it)));
    EXPECT_EQ(std::u16string(buffer), u"Pap") << "cut to the buffer, terminated";
    EXPECT_EQ(it.lParam, 1);
    // With every state bit asked for, the exact match also shows that Paper is neither selected
    // nor a drop target.
    EXPECT_EQ(it.state, TVIS_EXPANDED);
    EXPECT_EQ(it.cChildren, 1);
    it.stateMask = TVIS_SELECTED;
    send(TVM_GETITEMW, 0, ptr(&it));
    EXPECT_EQ(it.state, 0u) << "only the states asked for";

    TVITEMW set{};
    set.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_STATE;
    set.hItem = quality;
    set.pszText = const_cast<LPWSTR>(u"Quality <Fine>");
    set.lParam = static_cast<LPARAM>(0x7FFC0001);
    set.iImage = 2;
    set.state = TVIS_DROPHILITED;
    set.stateMask = TVIS_DROPHILITED;
    EXPECT_TRUE(send(TVM_SETITEMW, 0, ptr(&set)));
    EXPECT_EQ(textOf(quality), u"Quality <Fine>");
    // Both states are asked for, but Quality is not open, so only the drop target bit comes back.
    EXPECT_EQ(send(TVM_GETITEMSTATE, ptr(quality), TVIS_DROPHILITED | TVIS_EXPANDED), TVIS_DROPHILITED);
    TVITEMW back{};
    back.mask = TVIF_PARAM | TVIF_IMAGE;
    back.hItem = quality;
    send(TVM_GETITEMW, 0, ptr(&back));
    EXPECT_EQ(back.lParam, 0x7FFC0001);
    EXPECT_EQ(back.iImage, 2);
    set.hItem = letter;
    // The same TVITEMW is used again with a handle that has just died; reading and writing must
    // both fail.
    send(TVM_DELETEITEM, 0, ptr(letter));
    EXPECT_FALSE(send(TVM_SETITEMW, 0, ptr(&set))) << "a stale handle";
    EXPECT_FALSE(send(TVM_GETITEMW, 0, ptr(&set)));

    // The text rectangle lies inside the row's, after the indent.
    RECT text = rectOf(a4, TRUE), row = rectOf(a4, FALSE);
    RECT client;
    GetClientRect(tree, &client);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, client.right);
    EXPECT_EQ(text.top, row.top);
    // Steps are 19 wide, so two end at 38; layoutOf() then adds 3, and the text starts at 41 while
    // there is no image list.
    EXPECT_GT(text.left, 2 * 19) << "a child with lines at the root: two steps in";
    TVHITTESTINFO hit{{(text.left + text.right) / 2, (text.top + text.bottom) / 2}, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, ptr(&hit))), a4);
    EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
    // Past the text but still inside the row, which counts as right of the label.
    hit.pt = POINT{text.right + 5, text.top + 2};
    send(TVM_HITTEST, 0, ptr(&hit));
    EXPECT_EQ(hit.flags, TVHT_ONITEMRIGHT);
    // The button's column for a top-level item: 19 - 19 / 2 - 1 = 9.
    hit.pt = POINT{19 - 10, rectOf(paper, TRUE).top + 8};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, ptr(&hit))), paper);
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
    // Six short rows leave the bottom of the client empty, so the point meets no item.
    hit.pt = POINT{5, client.bottom - 2};
    EXPECT_EQ(send(TVM_HITTEST, 0, ptr(&hit)), 0);
    EXPECT_EQ(hit.flags, TVHT_NOWHERE);

    // Colours and image lists answer what they replace.
    EXPECT_EQ(send(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(RGB(1, 2, 3))), -1);
    // -1 goes back to the system's window colour, and the answer is the colour it replaces.
    EXPECT_EQ(send(TVM_SETBKCOLOR, 0, -1), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_EQ(send(TVM_GETBKCOLOR), -1);
    images = ImageList_Create(16, 16, ILC_MASK, 10, 5);
    EXPECT_EQ(send(TVM_SETIMAGELIST, TVSIL_NORMAL, ptr(images)), 0);
    EXPECT_EQ(send(TVM_GETIMAGELIST, TVSIL_NORMAL), ptr(images));
    // Taking the list away answers its handle. The tree no longer uses it, and TearDown() destroys
    // it.
    EXPECT_EQ(send(TVM_SETIMAGELIST, TVSIL_NORMAL, 0), ptr(images));
}

TEST_F(TreeView, StylesSetAfterCreationTakeEffect) {
    open();
    // Created without lines or buttons. Its id is not kTree, so nothing it reports reaches the
    // log.
    HWND plain = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, dialog, reinterpret_cast<HMENU>(550), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    // From here on the helpers talk to the new tree.
    tree = plain;
    HTREEITEM top = add(TVI_ROOT, TVI_LAST, u"Top", 1, true);
    HTREEITEM child = add(top, TVI_LAST, u"Child", 2);
    int before = rectOf(top, TRUE).left;
    TVHITTESTINFO hit{{before - 10, rectOf(top, TRUE).top + 5}, 0, nullptr};
    send(TVM_HITTEST, 0, ptr(&hit));
    EXPECT_NE(hit.flags, TVHT_ONITEMBUTTON) << "no buttons yet";
    // Set straight through the window's style, without a tree message, so the tree has to look at
    // its style each time it lays out a row.
    SetWindowLongW(plain, GWL_STYLE, GetWindowLongW(plain, GWL_STYLE) | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    int after = rectOf(top, TRUE).left;
    // The top item's text moves from 3 to 22, as its depth of 0 now counts as one step.
    EXPECT_EQ(after, before + 19) << "lines at the root take one step";
    hit.pt = POINT{19 / 2, rectOf(top, TRUE).top + 5};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, ptr(&hit))), top);
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
    // The child stays one step deeper than its parent, at 41.
    EXPECT_EQ(rectOf(child, TRUE).left, after + 19);
}

TEST_F(TreeView, TellsTheUsersClicksAndKeys) {
    open();
    fill();
    click(labelOf(letter));
    EXPECT_EQ(next(TVGN_CARET), letter);
    // The middle number is the cause of a selection: 1 for the mouse, 2 for the keyboard, 0 for
    // unknown. Focus comes first because open() left it on the OK button.
    EXPECT_EQ(take(), (std::vector<std::string>{"setfocus", "click", "selchanging 1 11", "selchanged 1 11"}));
    press(VK_DOWN);
    EXPECT_EQ(next(TVGN_CARET), a4);
    press(VK_LEFT);
    EXPECT_EQ(next(TVGN_CARET), paper) << "left from a leaf goes to its parent";
    EXPECT_EQ(take(), (std::vector<std::string>{"selchanging 2 12", "selchanged 2 12", "selchanging 2 1", "selchanged 2 1"}));
    press(VK_LEFT);
    EXPECT_FALSE(send(TVM_GETITEMSTATE, ptr(paper), TVIS_EXPANDED)) << "left closes an open branch";
    press(VK_RIGHT);
    EXPECT_TRUE(send(TVM_GETITEMSTATE, ptr(paper), TVIS_EXPANDED));
    // For branches the number is the action, not the cause: 1 closes and 2 opens.
    EXPECT_EQ(take(), (std::vector<std::string>{"expanding 1 1", "expanded 1 1", "expanding 2 1", "expanded 2 1"}));

    // A refused selection keeps the caret, by mouse or by key.
    log.changingAnswer = 1;
    click(labelOf(quality));
    press(VK_DOWN);
    EXPECT_EQ(next(TVGN_CARET), paper);
    // Each refusal ends at "selchanging", with no "selchanged" after it. The key starts from
    // Paper, where the caret stayed, and so asks for Letter (11).
    EXPECT_EQ(take(), (std::vector<std::string>{"click", "selchanging 1 3", "selchanging 2 11"}));
    log.changingAnswer = 0;
    log.clickAnswer = 1;
    click(labelOf(quality));
    EXPECT_EQ(next(TVGN_CARET), paper) << "NM_CLICK answered nonzero keeps the selection";
    // The tree asks about the click before it asks about the selection, so a nonzero answer stops
    // it before "selchanging".
    EXPECT_EQ(take(), (std::vector<std::string>{"click"}));
    log.clickAnswer = 0;

    // The button toggles the branch; closing it over the caret brings the caret up.
    click(labelOf(staple));
    RECT finish = rectOf(finishing, TRUE);
    click(screen(POINT{19 / 2, (finish.top + finish.bottom) / 2}));
    EXPECT_EQ(next(TVGN_CARET), finishing);
    // The first three come from selecting Staple; the button's press brings no "click". The caret
    // moves to Finishing between "expanding" and "expanded" with cause 0, since the tree moved it
    // and not the user.
    EXPECT_EQ(take(), (std::vector<std::string>{"click", "selchanging 1 21", "selchanged 1 21", "expanding 1 2", "selchanging 0 2", "selchanged 0 2", "expanded 1 2"}));
    // Sent through mouse() and not click(), which would move the clock on: two presses in the same
    // place and close in time make a double click. The second is heard as "dblclk" only, with no
    // new "click" or selection.
    mouse(labelOf(quality), MOUSEEVENTF_LEFTDOWN);
    mouse(labelOf(quality), MOUSEEVENTF_LEFTUP);
    mouse(labelOf(quality), MOUSEEVENTF_LEFTDOWN);
    mouse(labelOf(quality), MOUSEEVENTF_LEFTUP);
    dx::advanceMessageClock(1000);
    EXPECT_EQ(take(), (std::vector<std::string>{"click", "selchanging 1 3", "selchanged 1 3", "dblclk"}));
    press(VK_HOME);
    EXPECT_EQ(next(TVGN_CARET), paper);
    // The search starts from Paper, and Quality is the item whose text begins with Q.
    dx::user::test::sendKeys({{'Q', false}, {'Q', true}});
    pump();
    EXPECT_EQ(next(TVGN_CARET), quality) << "a typed letter finds the next item beginning with it";
    take();
    // The program's own selection is told as the system tells it: of unknown cause.
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_CARET, ptr(a4)));
    EXPECT_EQ(take(), (std::vector<std::string>{"selchanging 0 12", "selchanged 0 12"}));
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_CARET, ptr(a4)));
    EXPECT_EQ(take(), std::vector<std::string>{}) << "no change, nothing told";
    log.changingAnswer = 1;
    // A refusal by the parent reaches the caller as FALSE, and the caret stays on A4.
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_CARET, ptr(letter)));
    log.changingAnswer = 0;
    take();
    // Deleting the caret's item must not leave the caret on a dead handle.
    send(TVM_DELETEITEM, 0, ptr(a4));
    EXPECT_EQ(next(TVGN_CARET), letter) << "the caret's item gone, the one before takes it";
    // The parent deletes the item being selected while it hears of it.
    log.deleteOnChanging = staple;
    // The parent's answer is 0, so the FALSE comes from the deletion and not from a refusal. The
    // tree has to look the item up again after telling the parent, or the caret would land on an
    // item that is gone.
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_CARET, ptr(staple)));
    EXPECT_EQ(next(TVGN_CARET), letter);
    EXPECT_EQ(textOf(staple), u"(none)");
}

TEST_F(TreeView, ScrollsToTheCaret) {
    open();
    HTREEITEM last = nullptr;
    // The parameters run from 0 to 29, so each is also its item's row.
    for (int i = 0; i < 30; ++i) last = add(TVI_ROOT, TVI_LAST, u"Item", i);
    int page = static_cast<int>(send(TVM_GETVISIBLECOUNT));
    EXPECT_GT(page, 3);
    EXPECT_LT(page, 30);
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_CARET, ptr(last)));
    HTREEITEM top = next(TVGN_FIRSTVISIBLE);
    TVITEMW it{TVIF_PARAM, top, 0, 0, nullptr, 0, 0, 0, 0, 0};
    send(TVM_GETITEMW, 0, ptr(&it));
    // With a page of 10, for example, the top row is 20 and the rows shown are 20 to 29: the tree
    // scrolls just far enough.
    EXPECT_EQ(it.lParam, 30 - page) << "the last item shows on the last row";
    // The scroll bar counts in rows, not pixels.
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), 30 - page);
    // Keys sent by SendInput go to the focused window, so the tree needs the focus before VK_HOME.
    SetFocus(tree);
    press(VK_HOME);
    EXPECT_EQ(next(TVGN_FIRSTVISIBLE), next(TVGN_ROOT));
}

// --- Image lists ---

HICON testIcon() { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(10)); }

TEST(ImageList, AnswersAsDocumented) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 10, 5);
    ASSERT_NE(list, nullptr);
    HICON icon = testIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 0) << "-1 appends";
    EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0) << "in place";
    // Two images are held, so 2 is one past the last; only -1 appends.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, icon), -1) << "beyond the end";
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1) << "no icon";
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    // The answer is the colour replaced, and a new list starts with CLR_NONE, no background.
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(0, 128, 0)), CLR_NONE);
    EXPECT_EQ(ImageList_GetBkColor(list), RGB(0, 128, 0));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    // Removing image 0 moved the other down into its place, so index 1 no longer exists.
    EXPECT_FALSE(ImageList_Remove(list, 1));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list)) << "a stale handle";
    // After its destruction the handle must be recognised as stale: each call answers failure or
    // zero instead of reaching freed memory.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Draw(list, 0, nullptr, 0, 0, ILD_NORMAL));
    DestroyIcon(icon);
}

// A 2 x 1 strip of 1-pixel images: red, then blue; the mask makes the blue one transparent.
HBITMAP strip(const std::vector<DWORD>& pixels, int width) {
    BITMAPINFO info = dx::user::test::topDown(width, 1);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Four bytes a pixel, so the vector must not hold more pixels than the width. The caller owns
    // the bitmap and deletes it.
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    return bitmap;
}

struct DrawCase {
    const char* what;
    COLORREF background;
    UINT style;
    int image;
    DWORD expected;  // 0xRRGGBB over a white DC
};

TEST(ImageList, DrawsByStyle) {
    HIMAGELIST list = ImageList_Create(1, 1, ILC_MASK, 2, 2);
    // In the mask, black keeps a pixel and white lets the DC show through.
    HBITMAP image = strip({0xFF0000, 0x0000FF}, 2), mask = strip({0x000000, 0xFFFFFF}, 2);
    // The answer is the index of the first image added, although the strip brings two.
    EXPECT_EQ(ImageList_Add(list, image, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2) << "the strip cut at the list's width";
    HBITMAP keyed = strip({0x00FF00, 0x123456}, 2);
    // Here the colour given takes the mask's part: image 2 stays green, and image 3 matches the
    // colour and becomes transparent.
    EXPECT_EQ(ImageList_AddMasked(list, keyed, RGB(0x12, 0x34, 0x56)), 2);
    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    DWORD highlight = rgb(h);
    auto half = [](DWORD a, DWORD b) {
        DWORD out = 0;
        // Blends each channel with 127 parts of the image and 128 of the highlight, rounded. A
        // channel of 255 over 0 gives 127, and 0 over 255 gives 128, so swapping the arguments
        // would change the result.
        for (int s = 0; s < 24; s += 8) out |= ((((a >> s) & 0xFF) * 127 + ((b >> s) & 0xFF) * 128 + 127) / 255) << s;
        return out;
    };
    // Every case draws one pixel on white, so an expected 0xFFFFFF means that the DC was left
    // untouched.
    const DrawCase cases[] = {
        {"opaque pixel", CLR_NONE, ILD_NORMAL, 0, 0xFF0000},
        {"masked pixel leaves the DC", CLR_NONE, ILD_NORMAL, 1, 0xFFFFFF},
        {"the list's background fills the mask", RGB(0, 128, 0), ILD_NORMAL, 1, 0x008000},
        {"transparent ignores the background", RGB(0, 128, 0), ILD_TRANSPARENT, 1, 0xFFFFFF},
        {"selected blends with the highlight", CLR_NONE, ILD_SELECTED, 0, half(0xFF0000, highlight)},
        {"mask colour", CLR_NONE, ILD_NORMAL, 3, 0xFFFFFF},
        {"kept colour", CLR_NONE, ILD_NORMAL, 2, 0x00FF00},
    };
    for (const DrawCase& c : cases) {
        HBITMAP target = strip({0xFFFFFF}, 1);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, target);
        // The list is shared by all the cases, so each sets the background again and none inherits
        // the last one's.
        ImageList_SetBkColor(list, c.background);
        EXPECT_TRUE(ImageList_Draw(list, c.image, dc, 0, 0, c.style)) << c.what;
        DWORD pixel = 0;
        BITMAPINFO info = dx::user::test::topDown(1, 1);
        // GetDIBits() needs the bitmap out of any DC, so the old one is selected back before the
        // pixel is read.
        SelectObject(dc, old);
        GetDIBits(dc, target, 0, 1, &pixel, &info, DIB_RGB_COLORS);
        // The top byte is no part of the colour and is left out of the comparison.
        EXPECT_EQ(pixel & 0xFFFFFF, c.expected) << c.what;
        DeleteDC(dc);
        DeleteObject(target);
    }
    // The list holds images 0 to 3.
    EXPECT_FALSE(ImageList_Draw(list, 4, GetDC(nullptr), 0, 0, ILD_NORMAL)) << "a bad index";
    DeleteObject(image);
    DeleteObject(mask);
    DeleteObject(keyed);
    ImageList_Destroy(list);
}

// --- The picture ---

TEST_F(TreeView, Picture) {
    open();
    images = ImageList_Create(16, 16, ILC_MASK, 10, 5);
    HICON icon = testIcon();
    ASSERT_EQ(ImageList_ReplaceIcon(images, -1, icon), 0);
    send(TVM_SETIMAGELIST, TVSIL_NORMAL, ptr(images));
    // No colour of its own, so the tree falls back on COLOR_WINDOW, which the last check relies
    // on.
    send(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
    fill();
    add(staple, TVI_LAST, u"Corner", 211);
    // Closing Finishing hides Staple and its new child, so the picture holds both a plus and, on
    // Paper, a minus.
    send(TVM_EXPAND, TVE_COLLAPSE, ptr(finishing));
    // Without the focus the selected item would not be drawn in COLOR_HIGHLIGHT.
    SetFocus(tree);
    send(TVM_SELECTITEM, TVGN_CARET, ptr(a4));
    pump();
    // Painting must be finished before the surface is saved and read.
    UpdateWindow(dialog);
    ASSERT_TRUE(dx::saveWindowPng(dialog, (outputDir() / "tree_view.png").string()));
    auto pixels = surfacePixels(dialog);
    RECT place = placeOf(tree);
    RECT text = rectOf(a4, TRUE);
    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    DWORD highlight = rgb(h);
    POINT client{};
    ClientToScreen(tree, &client);
    RECT window;
    GetWindowRect(tree, &window);
    // rectOf() answers in client coordinates, while the tree's place on the surface is that of its
    // whole window. The difference between the two origins, its border, is added: a border of 2
    // moves both by 2.
    int dx = place.left + (client.x - window.left), dy = place.top + (client.y - window.top);
    // Two pixels in from the right and the top lies in the margin beside the letters and inside
    // the focus rectangle's edge, so only the fill shows there.
    EXPECT_EQ(pixels.at(dx + text.right - 2, dy + text.top + 2), highlight) << "the selected line in COLOR_HIGHLIGHT";
    RECT other = rectOf(quality, TRUE);
    COLORREF w = GetSysColor(COLOR_WINDOW);
    // The same spot on an unselected item must show the plain background.
    EXPECT_EQ(pixels.at(dx + other.right - 2, dy + other.top + 2), rgb(w));
    DestroyIcon(icon);
}

}  // namespace
