/*
 * Exercises dialogs, the template reader and writer, and the tab control through the public window
 * API. The Dialogs fixture opens a dialog from the module's own resources, feeds it keyboard and
 * mouse input through SendInput and pumps the queue before checking. Its dialog procedure is a
 * plain function, so it reports to the running test through the global `logFor`. The modal tests
 * are driven by the idle hook instead, since DialogBoxParamW does not return until the dialog has
 * ended.
 */
#include "dx/dialog_template.h"
#include "input_test_support.h"

#include "dx/window_system.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

HMODULE self() { return GetModuleHandleW(nullptr); }

// The span points straight into the loaded resource and nothing is copied. A missing resource is
// recorded as a failure and gives an empty span; ASSERT cannot be used in a function that returns
// a value.
std::span<const BYTE> templateBytes(WORD id) {
    HRSRC info = FindResourceW(self(), MAKEINTRESOURCEW(id), RT_DIALOG);
    EXPECT_NE(info, nullptr);
    if (!info) return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(self(), info))), SizeofResource(self(), info)};
}

// What settingsProc saw, plus a way to steer it: when `onCommand` answers true, the procedure
// skips its own handling, so OK and Cancel no longer end the dialog.
struct DialogLog {
    std::vector<std::pair<WORD, WORD>> commands;  // id, notification
    std::vector<UINT> drawn;
    std::function<bool(HWND, WORD)> onCommand;  // true: handled
    int initialised = 0;
};
// Set in SetUp and cleared in TearDown, so settingsProc checks it for null before each use.
DialogLog* logFor = nullptr;

INT_PTR CALLBACK settingsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (logFor) logFor->initialised++;
        return TRUE;
    case WM_COMMAND:
        if (logFor) {
            // Commands are logged before the override runs, so the ones a test swallows are
            // recorded too.
            logFor->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            if (logFor->onCommand && logFor->onCommand(dlg, LOWORD(wParam))) return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
        if (logFor) logFor->drawn.push_back(static_cast<UINT>(wParam));
        return TRUE;
    case WM_USER + 7:
        // A dialog procedure's return value only says whether the message was handled. The answer
        // for the sender travels through DWLP_MSGRESULT.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1234);
        return TRUE;
    default: return FALSE;
    }
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override { logFor = &log; }
    // The dialog goes first, while the log is still attached to receive its last messages. The
    // hook is removed because a test's lambda may refer to locals that no longer exist.
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        pump();
        dx::setModalIdleHook(nullptr);
        logFor = nullptr;
    }
    void pump() { dx::user::test::pumpDialogMessages(dialog); }
    HWND open() {
        dialog = CreateDialogParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        pump();
        return dialog;
    }
    // Each stroke is a key and a flag that is true for the release, as `press` shows. All strokes
    // are queued before the pump, so a modifier is still down when the key between its press and
    // release is handled.
    void keys(std::initializer_list<std::pair<WORD, bool>> strokes) {
        dx::user::test::sendKeys(strokes);
        pump();
    }
    void press(WORD vk) { keys({{vk, false}, {vk, true}}); }
    // KEYEVENTF_UNICODE sends the character itself in `wScan`, so the text does not depend on a
    // keyboard layout.
    void type(const std::u16string& text) {
        for (char16_t c : text) {
            INPUT in[2]{};
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wScan = in[1].ki.wScan = c;
            in[0].ki.dwFlags = KEYEVENTF_UNICODE;
            in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
            SendInput(2, in, sizeof(INPUT));
        }
        pump();
    }
    void mouse(POINT screen, DWORD flags) {
        INPUT in = dx::user::test::mouseInput(screen, flags);
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }
    POINT centreOf(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::u16string text(int id) {
        WCHAR buffer[128];
        GetDlgItemTextW(dialog, id, buffer, 128);
        return buffer;
    }
    HWND item(int id) { return GetDlgItem(dialog, id); }
    HWND dialog = nullptr;
    DialogLog log;
};

struct ExpectedControl {
    int id;
    const char16_t* className;
    DWORD style;
    RECT units;
};

TEST_F(Dialogs, ControlsComeFromTheTemplateWithTheirIdsStylesAndPlaces) {
    open();
    WCHAR name[32];
    GetClassNameW(dialog, name, 32);
    EXPECT_EQ(std::u16string(name), u"#32770");
    RECT client;
    GetClientRect(dialog, &client);
    RECT units{0, 0, 200, 120};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 200 * 6 / 4 = 300 and 120 * 13 / 8 = 195.
    EXPECT_EQ(units.right, 300);  // base units of the 8-point dialog font: 6 x 13
    EXPECT_EQ(units.bottom, 195);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    const ExpectedControl controls[] = {
        {101, u"Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, {50, 6, 100, 12}},
        {102, u"Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, {50, 22, 30, 12}},
        {104, u"Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, {7, 56, 60, 10}},
        {105, u"Button", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, {7, 70, 60, 10}},
        {IDOK, u"Button", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, {90, 100, 50, 14}},
    };
    for (const auto& c : controls) {
        HWND control = item(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        GetClassNameW(control, name, 32);
        EXPECT_EQ(std::u16string(name), c.className) << c.id;
        // The whole style is compared, so a bit that was added fails just like one that was lost.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)), c.style) << c.id;
        // Place and size each in dialog units {x, y, cx, cy}, mapped apart.
        RECT expected = c.units;
        MapDialogRect(dialog, &expected);
        // The mapped size becomes a corner. For control 101, x 50 maps to 75 and width 100 to 150,
        // so the right edge is expected at 225.
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT actual;
        GetWindowRect(control, &actual);
        // Passing 2 maps both corners of the RECT, from the screen to the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_TRUE(EqualRect(&actual, &expected)) << c.id << ": " << actual.left << "," << actual.top << "," << actual.right
                                                   << "," << actual.bottom;
    }
    // The icon was loaded from the module by its ordinal, and sized to it.
    EXPECT_EQ(reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, 107, STM_GETICON, 0, 0)), LoadIconW(self(), MAKEINTRESOURCEW(10)));
    RECT icon;
    GetClientRect(item(107), &icon);
    EXPECT_EQ(icon.right, 32);
    EXPECT_EQ(log.initialised, 1);
    EXPECT_EQ(GetFocus(), item(101));  // the first tab stop
    EXPECT_EQ(SendMessageW(dialog, WM_USER + 7, 0, 0), 1234);  // DWLP_MSGRESULT answers
    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);
}

// One long walk in which each step starts from the focus and check marks the previous one left, so
// the order of the steps matters.
TEST_F(Dialogs, TheKeyboardMovesThroughTabStopsGroupsAndMnemonics) {
    open();
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(102));
    // Control 102 has ES_NUMBER, which drops the letter.
    type(u"12a3");
    EXPECT_EQ(text(102), u"123");  // digits only
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(103));
    type(u"secret");
    EXPECT_EQ(text(103), u"secret");
    EXPECT_EQ(SendDlgItemMessageW(dialog, 103, EM_GETPASSWORDCHAR, 0, 0), u'*');
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(104));
    press(VK_SPACE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_CHECKED);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(105));
    // The arrow stays inside the radio group and checks the button it reaches, which clears its
    // neighbour.
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), item(106));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 106), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 105), BST_UNCHECKED);
    // Shift+Tab leaves the radio group as a whole: from 106 it goes to 104 and does not stop at
    // 105.
    keys({{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}});
    EXPECT_EQ(GetFocus(), item(104));
    // Alt+N: the label "&Name:" gives the focus to the edit control after it.
    keys({{VK_MENU, false}, {'N', false}, {'N', true}, {VK_MENU, true}});
    EXPECT_EQ(GetFocus(), item(101));
    // Alt+T clicks the check box "S&taple".
    keys({{VK_MENU, false}, {'T', false}, {'T', true}, {VK_MENU, true}});
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_UNCHECKED);
    log.commands.clear();
    // With every command claimed, neither Enter nor Esc ends the dialog, so both can be tested in
    // a row. The focus is on a check box, so Enter falls back to the default button.
    log.onCommand = [](HWND, WORD) { return true; };  // keep the dialog
    press(VK_RETURN);
    press(VK_ESCAPE);
    std::vector<std::pair<WORD, WORD>> expected{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}};
    EXPECT_EQ(log.commands, expected);
}

TEST_F(Dialogs, ACheckBoxTogglesOnAClickNotOnAPressInsideAndAReleaseOutside) {
    open();
    POINT inside = centreOf(104);
    // The check box is 10 units high, about 16 pixels, so 60 pixels below its centre is well
    // outside it.
    POINT outside{inside.x, inside.y + 60};
    mouse(inside, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 104, BM_GETSTATE, 0, 0) & BST_PUSHED, static_cast<LRESULT>(BST_PUSHED));
    mouse(outside, 0);
    mouse(outside, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_UNCHECKED);
    // The capture taken on the press must be given up even when the release does not count as a
    // click.
    EXPECT_EQ(GetCapture(), nullptr);
    mouse(inside, MOUSEEVENTF_LEFTDOWN);
    mouse(inside, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_CHECKED);
    EXPECT_EQ(GetFocus(), item(104));
}

TEST_F(Dialogs, AnOwnerDrawnButtonAsksItsParentToDrawIt) {
    open();
    // Opening the dialog has already painted the button, so that entry is dropped before a single
    // repaint is forced.
    log.drawn.clear();
    InvalidateRect(item(108), nullptr, TRUE);
    UpdateWindow(item(108));
    EXPECT_EQ(log.drawn, (std::vector<UINT>{108}));
}

TEST_F(Dialogs, AModalDialogEndsWithItsResultAndEnablesItsOwner) {
    HWND owner = CreateWindowExW(0, u"#32770", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    std::vector<bool> ownerEnabled;
    // The hook runs once the queue is empty, with the modal loop active. The one `false` expected
    // below shows both that the owner was disabled at that time and that the click on OK ended the
    // loop after a single call.
    dx::setModalIdleHook([&](HWND modal) {
        ownerEnabled.push_back(IsWindowEnabled(owner) != 0);
        SendMessageW(GetDlgItem(modal, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), owner, settingsProc, 0), IDOK);
    EXPECT_EQ(ownerEnabled, (std::vector<bool>{false}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// Three ways to count as left alone: a hook that answers false, no hook at all, and one that
// claims to act while no message arrives. The last is given up after 1000 idle rounds. Each time
// the dialog gets IDCANCEL, which settingsProc turns into the result.
TEST_F(Dialogs, ADialogLeftAloneIsDismissedAsCancelled) {
    dx::setModalIdleHook([](HWND) { return false; });
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), IDCANCEL);
    dx::setModalIdleHook(nullptr);
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), IDCANCEL);
    // A hook that says it acts but never does is taken as leaving it alone.
    dx::setModalIdleHook([](HWND) { return true; });
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), IDCANCEL);
}

TEST_F(Dialogs, ADialogLeftAloneThatIgnoresCancelGetsEnterThenEndsWithMinusOne) {
    dx::setModalIdleHook([](HWND) { return false; });
    // Cancel ignored, OK taken: Enter ends it with its default button.
    log.onCommand = [](HWND, WORD id) { return id == IDCANCEL; };
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), IDOK);
    // Both ignored: -1.
    log.onCommand = [](HWND, WORD) { return true; };
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), -1);
    // Other controls may send WM_COMMAND as well, so only the two buttons are compared. The log
    // spans both dialogs: Cancel then OK for the first, and the same again for the second.
    std::vector<std::pair<WORD, WORD>> buttons;
    for (const auto& c : log.commands) {
        if (c.first == IDOK || c.first == IDCANCEL) buttons.push_back(c);
    }
    EXPECT_EQ(buttons, (std::vector<std::pair<WORD, WORD>>{
                                {IDCANCEL, BN_CLICKED}, {IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}, {IDOK, BN_CLICKED}}));
    dx::setModalIdleHook(nullptr);
}

TEST_F(Dialogs, ModalLoopsNest) {
    std::vector<HWND> seen;
    INT_PTR inner = 0;
    // Runs inside the outer dialog's WM_COMMAND, so the inner DialogBoxParamW pumps its own loop
    // there. The inner dialog ends with 2, and the outer one then with 40 + 2 = 42.
    log.onCommand = [&](HWND dlg, WORD id) {
        if (id != 104) return false;
        inner = DialogBoxParamW(self(), MAKEINTRESOURCEW(101), dlg, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        EndDialog(dlg, 40 + inner);
        return true;
    };
    // The hook is entered a second time while its first call is still waiting in the click: call
    // one opens the inner dialog, call two ends it.
    dx::setModalIdleHook([&](HWND modal) {
        seen.push_back(modal);
        if (seen.size() == 1) {
            SendMessageW(GetDlgItem(modal, 104), BM_CLICK, 0, 0);  // opens the inner dialog
        } else {
            EndDialog(modal, 2);  // the inner one
        }
        return true;
    });
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(100), nullptr, settingsProc, 0), 42);
    EXPECT_EQ(inner, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_FALSE(IsWindow(seen[0]));
    EXPECT_FALSE(IsWindow(seen[1]));
}

TEST_F(Dialogs, AHeaderOnlyTemplateMakesNoControlAndBrokenOnesFail) {
    // Stored in the fixture's member so that TearDown destroys it.
    dialog = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, settingsProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), nullptr);
    // The last error is cleared so that the code checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(999), nullptr, settingsProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // An extended template is refused.
    const WORD extended[] = {1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0};
    // The array begins with 1 and 0xFFFF, the mark of the extended format, so it is turned down
    // before any other field matters.
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(extended), nullptr, settingsProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// With DORVAX_FUZZ_SEEDS set to the corpus folder, the compiled templates
// become the seeds of user_dialog_template_fuzz.
void keepSeed(const std::string& name, std::span<const BYTE> bytes) {
    const char* corpus = std::getenv("DORVAX_FUZZ_SEEDS");
    // With the variable unset or empty, the test run writes no files.
    if (!corpus || !*corpus) return;
    auto folder = std::filesystem::path(corpus) / "user_dialog_template_fuzz";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(DialogTemplates, EveryTruncationOfATemplateFailsAndTheWholeReads) {
    auto bytes = templateBytes(100);
    ASSERT_FALSE(bytes.empty());
    keepSeed("settings_dialog", bytes);
    keepSeed("header_only", templateBytes(101));
    auto whole = dx::user::readDialogTemplate(bytes);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->items.size(), 12u);
    EXPECT_EQ(whole->title, u"Settings");
    EXPECT_EQ(whole->pointSize, 8);
    EXPECT_EQ(whole->font, u"MS Shell Dlg");
    // Item 8 names its icon by ordinal, so the title holds the number 10 and not text.
    EXPECT_TRUE(whole->items[8].title.isOrdinal);
    EXPECT_EQ(whole->items[8].title.ordinal, 10);
    // `n` stops one short of the full size, which was read successfully above. Every shorter
    // length must fail, whichever field it cuts.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A copy of exactly n bytes: a read past them is caught by the sanitizer.
        std::vector<BYTE> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(dx::user::readDialogTemplate(prefix).has_value()) << n;
    }
}

TEST(DialogTemplates, AWrittenTemplateReadsBackAsWritten) {
    // The -2 checks that a negative position survives being stored as an unsigned word, and the
    // empty title that a lone null reads back as no text.
    const dx::user::TemplateItemLayout items[] = {
        {WS_VISIBLE | WS_TABSTOP, 4, 6, 50, 14, IDOK, u"Button", u"OK"},
        {SS_ETCHEDHORZ, -2, 30, 120, 1, 7, u"Static", u""},
    };
    const DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION;
    // The header written here takes 62 bytes, so the first item is found only when writer and
    // reader agree on padding to 64.
    auto read = dx::user::readDialogTemplate(dx::user::writeDialogTemplate(style, 160, 48, u"Title", items));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->style, style);
    EXPECT_EQ(read->exStyle, static_cast<DWORD>(WS_EX_CONTROLPARENT));
    EXPECT_EQ(std::vector<short>({read->x, read->y, read->cx, read->cy}), std::vector<short>({0, 0, 160, 48}));
    EXPECT_TRUE(read->menu.empty());
    EXPECT_TRUE(read->windowClass.empty());
    EXPECT_EQ(read->title, u"Title");
    EXPECT_EQ(read->pointSize, 8);
    EXPECT_EQ(read->font, u"MS Shell Dlg");
    ASSERT_EQ(read->items.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        const dx::user::TemplateItem& item = read->items[i];
        // The writer adds WS_CHILD to each item, which the layouts above do not set.
        EXPECT_EQ(item.style, items[i].style | WS_CHILD) << i;
        EXPECT_EQ(item.exStyle, 0u) << i;
        EXPECT_EQ(std::vector<short>({item.x, item.y, item.cx, item.cy}),
                  std::vector<short>({items[i].x, items[i].y, items[i].cx, items[i].cy}))
            << i;
        EXPECT_EQ(item.id, items[i].id) << i;
        EXPECT_EQ(item.windowClass.text, items[i].cls) << i;
        EXPECT_EQ(item.title.text, items[i].title) << i;
        EXPECT_TRUE(item.creationData.empty()) << i;
    }
}

TEST(CommonControls, InitSucceedsOnlyForClassesBuilt) {
    INITCOMMONCONTROLSEX tabs{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&tabs));
    // One class that is not available fails the whole call, even beside one that is.
    INITCOMMONCONTROLSEX lists{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&lists));
    INITCOMMONCONTROLSEX wrongSize{4, ICC_TAB_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
}

// Shared with tabParent, which is a plain window procedure. The notes pile up until the test
// clears them, so each check is preceded by a fresh list.
std::vector<UINT> tabNotes;
bool vetoTabs = false;
LRESULT CALLBACK tabParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        tabNotes.push_back(header->code);
        // A nonzero answer to TCN_SELCHANGING forbids the change; every other notification is
        // answered with 0.
        return header->code == TCN_SELCHANGING && vetoTabs;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(TabControl, AClickAsksTheParentThenTellsIt) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = tabParent;
    wc.lpszClassName = u"TabParent";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND parent = CreateWindowExW(0, u"TabParent", nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                                reinterpret_cast<HMENU>(12320), nullptr, nullptr);
    ASSERT_NE(tabs, nullptr);
    const char16_t* names[] = {u"General", u"Paper", u"Finishing"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(names[i]);
        // A different value for each tab, so reading tab 1 back must give 101.
        item.lParam = 100 + i;
        EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    // Nothing has been selected yet, so the first tab inserted became the current one.
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT second;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    // The messages go straight to the control, so no pumping is needed and the coordinates are
    // relative to its client area.
    auto click = [&](const RECT& r) {
        SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        SendMessageW(tabs, WM_LBUTTONUP, 0, MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    // The tabs take the pointer; the display area below them lets it through.
    POINT onTab{(second.left + second.right) / 2, (second.top + second.bottom) / 2}, below{150, 150};
    // WM_NCHITTEST and WindowFromPoint take screen coordinates.
    ClientToScreen(tabs, &onTab);
    ClientToScreen(tabs, &below);
    EXPECT_EQ(SendMessageW(tabs, WM_NCHITTEST, 0, MAKELONG(onTab.x, onTab.y)), HTCLIENT);
    EXPECT_EQ(SendMessageW(tabs, WM_NCHITTEST, 0, MAKELONG(below.x, below.y)), HTTRANSPARENT);
    // HTTRANSPARENT makes the search go on to the window underneath, here the parent.
    EXPECT_EQ(WindowFromPoint(below), parent);
    // First the parent refuses: the selection stays at 0 and TCN_SELCHANGE is not sent. Then it
    // agrees, and both notifications arrive in order.
    vetoTabs = true;
    click(second);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(tabNotes, (std::vector<UINT>{TCN_SELCHANGING}));
    vetoTabs = false;
    tabNotes.clear();
    click(second);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(tabNotes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    WCHAR text[16];
    TCITEMW read{};
    read.mask = TCIF_TEXT | TCIF_PARAM;
    read.pszText = text;
    read.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(std::u16string(text), u"Paper");
    EXPECT_EQ(read.lParam, 101);
    tabNotes.clear();
    // The answer is the index selected before, here 1 from the click.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 1);  // no notification
    EXPECT_TRUE(tabNotes.empty());
    RECT display{0, 0, 300, 200};
    // FALSE turns a window rectangle into the display area within it, which must begin no higher
    // than the bottom edge of the tabs.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GT(display.top, second.bottom - 1);
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists.
    DestroyWindow(parent);
    UnregisterClassW(u"TabParent", nullptr);
}

}  // namespace
