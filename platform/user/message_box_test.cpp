/*
 * Opens message boxes through MessageBoxW and checks their answers, controls, input handling,
 * ownership and drawing. MessageBoxW blocks until the box is answered, so a test that needs the
 * open box installs a modal idle hook, which the box's loop calls when it waits for input. The
 * hook reads or operates the box and leaves what it saw in locals of the test, which are checked
 * after the call returns. A hook that returns true has acted and is called again at the next wait;
 * false leaves the box alone, and it then takes a scripted answer or the dismissed one.
 */
#include "input_test_support.h"
#include "paint_tools.h"
#include "picture_test_support.h"

#include "dx/messagebox.h"
#include "dx/text.h"
#include "dx/window_system.h"
#include "win/errors.h"
#include "win/gdi_text.h"
#include "win/sync.h"
#include "win/sysinfo.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class MessageBoxes : public testing::Test {
protected:
    // Boxes recorded by an earlier test would spoil the exact counts the tests expect from
    // shownMessageBoxes, so the record starts afresh here too, not just in TearDown.
    void SetUp() override {
        unsetenv("DORVAX_MESSAGEBOX_ANSWER");
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        // Hooks capture locals of the test body by reference, and those are gone by now, so no
        // later box may reach the hook.
        dx::setModalIdleHook(nullptr);
        unsetenv("DORVAX_MESSAGEBOX_ANSWER");
        dx::resetMessageBoxes();
    }
    // Runs `act` once with the box when it first waits for input.
    void whenShown(std::function<void(HWND)> act) {
        // The loop calls a copy of the hook: what it did lives beside it.
        auto done = std::make_shared<bool>(false);
        // Returns true once and false from then on. If `act` ends the box, the second call does
        // not matter; if it only looks, as in the task modal test, the false lets the box finish
        // with its dismissed answer instead of waiting forever.
        dx::setModalIdleHook([act, done](HWND box) {
            // The flag is set before `act` runs, so a wait nested inside `act` does not start it
            // again.
            if (*done) return false;
            *done = true;
            act(box);
            return true;
        });
    }
};

// A box type and the answer expected when nobody touches the box.
struct DismissCase {
    UINT type;
    INT answer;
};

// With neither script nor hook, the answer follows from the buttons: Cancel if there is one, OK if
// it stands alone, No for a Yes/No box and Abort for Abort/Retry/Ignore. The default button has no
// say: MB_DEFBUTTON1 on a Yes/No box makes Yes the default, yet the answer is IDNO.
TEST_F(MessageBoxes, ADismissedBoxAnswersWhatChangesNothing) {
    const DismissCase cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1, IDNO},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << c.type;
}

TEST_F(MessageBoxes, ScriptedAnswersAreGivenInOrderAndTheBoxesRecorded) {
    // Two answers for three boxes: the third finds the script used up and gives IDOK as a
    // dismissed OK box.
    dx::scriptMessageBoxAnswers({IDNO, IDRETRY});
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Overlay", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"The disk is full.", nullptr, MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Overlay", MB_OK), IDOK);
    auto shown = dx::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Replace the file?");
    EXPECT_EQ(shown[0].caption, u"Overlay");
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
    // The second box was given a null caption, which is recorded as "Error".
    EXPECT_EQ(shown[1].caption, u"Error");
    EXPECT_EQ(shown[2].answer, IDOK);
}

// Yes is not among OK and Cancel, so the scripted IDYES is passed over. What comes instead is the
// dismissed answer IDCANCEL, not the default button, which would be OK.
TEST_F(MessageBoxes, AnAnswerTheBoxDoesNotOfferGivesItsDefault) {
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OKCANCEL), IDCANCEL);
}

// The variable that once answered boxes answers none: a box nobody answers
// gives what its close box gives, whatever the environment says.
TEST_F(MessageBoxes, TheEnvironmentAnswersNoBox) {
    // The names and the number 6, which is IDYES, each fit a button of one of the box types below.
    // If the variable were read, a Yes/No box under "IDYES" would answer Yes where No is expected.
    for (const char* named : {"IDYES", "6", "IDOK", "IDRETRY"}) {
        SCOPED_TRACE(named);
        setenv("DORVAX_MESSAGEBOX_ANSWER", named, 1);
        for (UINT type : {UINT{MB_YESNO}, UINT{MB_YESNOCANCEL}, UINT{MB_OKCANCEL}, UINT{MB_RETRYCANCEL}})
            EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", type), dx::dismissedMessageBoxAnswer(type)) << type;
    }
}

using dx::user::test::sendKeys;

std::u16string textOf(HWND hwnd) {
    // The buffer is zeroed, so a call that writes nothing gives an empty string. Text beyond 127
    // units is cut.
    WCHAR buffer[128]{};
    GetWindowTextW(hwnd, buffer, 128);
    return buffer;
}

// A box is wide enough for its caption whole, in the title bar's font, beside
// the close box: a long caption over a short text (the overlay page's
// delete question over a file's path) is not cut.
TEST_F(MessageBoxes, TheCaptionFitsTheTitleBarWhole) {
    const char16_t* kCaptions[] = {u"Overlay", u"¿Desea borrar el archivo de preformato de página?",
                                   u"Borrar el preformato de página de la memoria de la impresora"};
    for (const char16_t* caption : kCaptions)
        for (const UINT type : {UINT(MB_YESNO), UINT(MB_OK | MB_ICONINFORMATION)}) {
            SCOPED_TRACE(testing::Message() << dx::utf16ToUtf8(caption) << " type " << type);
            LONG room = 0;
            whenShown([&](HWND box) {
                RECT r{};
                GetWindowRect(box, &r);
                // What is left for the caption: the box's width less both side frames, the close
                // box and 5 more pixels. A box 300 wide with 3 pixel frames and an 18 pixel close
                // box would leave 300 - 6 - 18 - 5 = 271.
                room = (r.right - r.left) - 2 * GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXSIZE) - 5;
                // Closing comes last, as the rectangle can be read only while the box exists.
                SendMessageW(box, WM_CLOSE, 0, 0);
            });
            MessageBoxW(nullptr, u"C:\\PAGEOVER\\a.eps", caption, type);
            // The caption is measured apart from the box, in a memory DC with the font of the
            // title bar, so the check does not depend on how the box worked out its own width.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, dx::user::captionFont());
            SIZE extent{};
            GetTextExtentPoint32W(dc, caption, static_cast<int>(std::u16string_view(caption).size()), &extent);
            // The old font goes back in before the DC is deleted, so that the caption font is not
            // left selected in it. The font is not deleted, since it was not made here.
            SelectObject(dc, old);
            DeleteDC(dc);
            EXPECT_GE(room, extent.cx);
        }
}

TEST_F(MessageBoxes, TheBoxIsAModalDialogWithAButtonPerAnswer) {
    HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // The box is opened for this child, to show that the ownership climbs to the top-level window.
    HWND child = CreateWindowExW(0, u"STATIC", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    // Filled in while the box is open, because its handles mean nothing once MessageBoxW returns.
    // `ownerEnabled` and `hasIcon` start at the values the checks reject, so a hook that never ran
    // makes the test fail.
    struct Seen {
        std::u16string className, text, caption;
        std::vector<std::u16string> buttons;
        HWND owner = nullptr, popup = nullptr;
        int focus = 0, defaultButton = 0;
        bool ownerEnabled = true, hasIcon = false;
    } seen;
    whenShown([&](HWND box) {
        WCHAR name[32]{};
        GetClassNameW(box, name, 32);
        seen.className = name;
        seen.caption = textOf(box);
        // The control with the box's text has the id 0xFFFF, which is -1 in 16 bits; the icon's
        // control, asked further down, has the id 20.
        seen.text = textOf(GetDlgItem(box, 0xFFFF));
        // Looked up by id, so the list has the order of this loop and not that of the box. OK is
        // asked for to show that it is absent: three texts are expected from four ids.
        for (int id : {IDYES, IDNO, IDCANCEL, IDOK})
            if (HWND b = GetDlgItem(box, id)) seen.buttons.push_back(textOf(b));
        seen.owner = GetWindow(box, GW_OWNER);
        seen.focus = GetDlgCtrlID(GetFocus());
        seen.defaultButton = LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0));
        seen.ownerEnabled = IsWindowEnabled(owner) != 0;
        seen.popup = GetLastActivePopup(owner);
        seen.hasIcon = SendMessageW(GetDlgItem(box, 20), STM_GETICON, 0, 0) != 0;
        // The click ends the box, so it follows all the reads.
        SendMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageBoxW(child, u"Replace the overlay?", u"Overlay", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(seen.className, u"#32770");
    EXPECT_EQ(seen.caption, u"Overlay");
    EXPECT_EQ(seen.text, u"Replace the overlay?");
    EXPECT_EQ(seen.buttons, (std::vector<std::u16string>{u"&Yes", u"&No", u"Cancel"}));
    EXPECT_EQ(seen.owner, owner) << "a child's box is owned by its top-level window";
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(seen.defaultButton, IDNO) << "MB_DEFBUTTON2";
    EXPECT_EQ(seen.focus, IDNO);
    EXPECT_NE(seen.popup, owner) << "the box is the owner's last active popup";
    EXPECT_TRUE(IsWindowEnabled(owner));
    auto shown = dx::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].answer, IDNO) << "a pressed button is recorded as the answer";
    // The record keeps the window the caller passed, although the box itself is owned by that
    // window's top-level parent.
    EXPECT_EQ(shown[0].owner, child);
    // Destroys the child with it.
    DestroyWindow(owner);
}

// The buttons speak the interface language, their mnemonics with them.
TEST_F(MessageBoxes, TheButtonsSpeakTheInterfaceLanguage) {
    // One box in one language: its button texts, the key pressed and the answer that key must
    // give.
    struct Case {
        LANGID language;
        UINT type;
        std::vector<std::u16string> buttons;  // in their order in the box
        WORD key;                             // a mnemonic
        INT answer;
    };
    // The key must follow the ampersand and not the first letter. In the last case both Cancelar
    // and &Continuar begin with C, but only the second has a mnemonic, so 'C' gives IDCONTINUE.
    // 'O' finds &Omitir, which is IDIGNORE.
    const Case cases[] = {
        {0x0409, MB_YESNOCANCEL, {u"&Yes", u"&No", u"Cancel"}, 'Y', IDYES},
        {0x0c0a, MB_YESNOCANCEL, {u"&S\u00ed", u"&No", u"Cancelar"}, 'S', IDYES},
        {0x0c0a, MB_OKCANCEL, {u"Aceptar", u"Cancelar"}, VK_ESCAPE, IDCANCEL},
        {0x0c0a, MB_ABORTRETRYIGNORE, {u"&Anular", u"&Reintentar", u"&Omitir"}, 'O', IDIGNORE},
        {0x0c0a, MB_CANCELTRYCONTINUE, {u"Cancelar", u"&Reintentar", u"&Continuar"}, 'C', IDCONTINUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the box is opened, because the hook reads the texts the buttons were made
        // with.
        dx::setInterfaceLanguage(c.language);
        std::vector<std::u16string> buttons;
        whenShown([&](HWND box) {
            // Walks the children in sibling order, so unlike a lookup by id this checks the order
            // of the buttons. The class test leaves out the box's text.
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                WCHAR name[16]{};
                GetClassNameW(child, name, 16);
                if (std::u16string(name) == u"Button") buttons.push_back(textOf(child));
            }
            // A press and a release without Alt: in a dialog whose focus is on a button, the bare
            // letter is enough.
            sendKeys({{c.key, false}, {c.key, true}});
        });
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer);
        EXPECT_EQ(buttons, c.buttons);
    }
    // The language outlives the test, so it is put back. The loop uses EXPECT and not ASSERT, and
    // a failed case therefore still gets here.
    dx::resetInterfaceLanguage();
}

TEST_F(MessageBoxes, KeysAnswerAsWindowsBoxesDo) {
    // Each key is pressed and released when the box next waits, so that
    // it goes to the control the keys before it focused.
    struct KeyCase {
        // A box type, the keys given to it in turn and the answer they must lead to.
        UINT type;
        std::vector<WORD> keys;
        INT answer;
    };
    const KeyCase cases[] = {
        {MB_OKCANCEL, {VK_RETURN}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {'N'}, IDNO},
        {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
        {MB_RETRYCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_RIGHT, VK_SPACE}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_LEFT, VK_LEFT, VK_SPACE}, IDYES},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_OK | MB_ICONERROR, {VK_ESCAPE}, IDOK},
    };
    for (const auto& c : cases) {
        // The position is shared by pointer, since the loop calls a copy of the hook and a plain
        // counter would be lost with it.
        auto next = std::make_shared<size_t>(0);
        // Gives one key at each wait and returns false once the keys are used up. With
        // MB_DEFBUTTON3 the focus starts on Cancel, Left moves it to No, the next Left to Yes, and
        // Space presses it: IDYES.
        dx::setModalIdleHook([&c, next](HWND) {
            if (*next >= c.keys.size()) return false;
            WORD vk = c.keys[(*next)++];
            sendKeys({{vk, false}, {vk, true}});
            return true;
        });
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.type), c.answer) << c.type << " " << c.keys.front();
    }
    // Esc does nothing to a box without Cancel but with more than OK: it
    // waits, and takes the scripted answer only when left alone.
    dx::scriptMessageBoxAnswers({IDNO});
    // One entry for each wait. The first is taken before Esc is sent and the second after it, so
    // {true, true} means that the box was still open after Esc and then ended by the script. A box
    // closed by Esc would leave one entry.
    std::vector<bool> openAfterEsc;
    dx::setModalIdleHook([&](HWND box) {
        openAfterEsc.push_back(IsWindowVisible(box) != 0);
        if (openAfterEsc.size() > 1) return false;
        sendKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        return true;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDNO);
    EXPECT_EQ(openAfterEsc, (std::vector<bool>{true, true}));
}

// Real mouse input instead of BM_CLICK, so the click has to find the button by its place on the
// screen.
TEST_F(MessageBoxes, AClickOnAButtonAnswers) {
    whenShown([](HWND box) {
        RECT r;
        GetWindowRect(GetDlgItem(box, IDRETRY), &r);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The first input carries no button, to bring the cursor to the centre before the press;
        // the release then falls on the same spot.
        INPUT clicks[] = {dx::user::test::mouseInput(centre, 0), dx::user::test::mouseInput(centre, MOUSEEVENTF_LEFTDOWN),
                          dx::user::test::mouseInput(centre, MOUSEEVENTF_LEFTUP)};
        SendInput(3, clicks, sizeof(INPUT));
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"The disk is full.", u"Print to file", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
}

TEST_F(MessageBoxes, HelpTellsTheOwnerAndLeavesTheBoxOpen) {
    // Static because the window procedure below is a lambda without captures. A static keeps its
    // content when the test is repeated, hence the clear.
    static std::vector<int> helped;
    helped.clear();
    HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner, GWLP_WNDPROC));
    static WNDPROC staticProc;
    // Assigned apart from the declaration, since the initialiser of a static runs only once. It
    // must be set before the subclassing, because the new procedure forwards to it from the first
    // message on.
    staticProc = previous;
    // The plus turns the lambda into a plain function pointer, which can then be cast. The control
    // id is copied out during WM_HELP, as the HELPINFO belongs to the sender.
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                          if (m == WM_HELP) helped.push_back(reinterpret_cast<HELPINFO*>(l)->iCtrlId);
                          return CallWindowProcW(staticProc, h, m, w, l);
                      }));
    whenShown([](HWND box) { SendMessageW(GetDlgItem(box, IDHELP), BM_CLICK, 0, 0); });
    // Help is not an answer: the box stays, the hook has nothing more to do, and the dismissed
    // answer IDCANCEL comes back.
    EXPECT_EQ(MessageBoxW(owner, u"t", u"c", MB_OKCANCEL | MB_HELP), IDCANCEL) << "still open after Help, then left alone";
    EXPECT_EQ(helped, std::vector<int>{IDHELP});
    DestroyWindow(owner);
}

TEST_F(MessageBoxes, ABadOwnerFailsTheBoxButItIsRecorded) {
    // Cleared so that the error checked below can only come from this call.
    SetLastError(0);
    EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x4242)), u"t", u"c", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    auto shown = dx::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    // A box that could not be shown is recorded with 0, the value MessageBoxW returned.
    EXPECT_EQ(shown[0].answer, 0);
}

TEST_F(MessageBoxes, ATaskModalBoxWithoutOwnerDisablesTheThreadsWindows) {
    HWND a = CreateWindowExW(0, u"STATIC", u"a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, u"STATIC", u"b", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    std::vector<bool> enabled;
    // Only looks, so the box goes on to its dismissed answer IDNO. Had the hook not run, `enabled`
    // would be empty and the comparison would fail.
    whenShown([&](HWND) { enabled = {IsWindowEnabled(a) != 0, IsWindowEnabled(b) != 0}; });
    EXPECT_EQ(MessageBoxW(nullptr, u"Create the overlay?", u"Overlay", MB_TASKMODAL | MB_YESNO), IDNO);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    // Both windows must come back, since the box disabled them itself.
    EXPECT_TRUE(IsWindowEnabled(a) && IsWindowEnabled(b));
    DestroyWindow(a);
    DestroyWindow(b);
}

// A CBT hook as the legacy look installs one: it notices the creation of a
// "#32770" window and subclasses it when the next window (its first control) is made.
struct HookedBox {
    // The state is static because hook and window procedures are plain functions that get no
    // pointer to an object.
    static inline HWND remembered = nullptr;
    // True from the creation of the box until that of the next window.
    static inline bool pending = false;
    static inline HHOOK hook = nullptr;
    static inline WNDPROC previous = nullptr;
    static inline std::vector<UINT> heard;
    static LRESULT CALLBACK cbt(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            // Compares the class as an atom, not as text: lpszClass may hold a small number
            // instead of a string, and reading through it would then fail.
            if (create->lpcs->lpszClass == MAKEINTRESOURCEW(32770)) {
                remembered = reinterpret_cast<HWND>(wParam);
                pending = true;
            } else if (pending) {
                pending = false;
                // The old procedure is kept for `frame` to forward to. The swap happens while the
                // first control is made, thus before WM_INITDIALOG, which is sent once all the
                // controls exist.
                previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(remembered, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame)));
            }
        }
        // The result of the chain is passed on, since a nonzero answer to HCBT_CREATEWND stops the
        // window from being created.
        return CallNextHookEx(hook, code, wParam, lParam);
    }
    static LRESULT CALLBACK frame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Keeps three messages, enough to show the start, the painting and the end of the box;
        // everything is forwarded.
        if (message == WM_INITDIALOG || message == WM_NCPAINT || message == WM_DESTROY) heard.push_back(message);
        return CallWindowProcW(previous, hwnd, message, wParam, lParam);
    }
};

TEST_F(MessageBoxes, ACbtHookSeesTheBoxMadeAndSubclassesIt) {
    HookedBox::heard.clear();
    // Hooked for this thread alone, which is the one that makes the box.
    HookedBox::hook = SetWindowsHookExW(WH_CBT, HookedBox::cbt, nullptr, GetCurrentThreadId());
    ASSERT_NE(HookedBox::hook, nullptr);
    dx::scriptMessageBoxAnswers({IDOK});
    EXPECT_EQ(MessageBoxW(nullptr, u"Too many sets.", u"Settings", MB_OK | MB_ICONINFORMATION), IDOK);
    // Unhooked before the assertions, so that a failed one does not leave the hook in place for
    // later tests.
    UnhookWindowsHookEx(HookedBox::hook);
    ASSERT_FALSE(HookedBox::heard.empty());
    EXPECT_EQ(HookedBox::heard.front(), static_cast<UINT>(WM_INITDIALOG)) << "subclassed before its controls were all made";
    EXPECT_NE(std::find(HookedBox::heard.begin(), HookedBox::heard.end(), static_cast<UINT>(WM_NCPAINT)), HookedBox::heard.end());
    // WM_DESTROY closes the list, so no WM_NCPAINT follows it.
    EXPECT_EQ(HookedBox::heard.back(), static_cast<UINT>(WM_DESTROY));
}

// MB_RIGHT aligns the text right, MB_RTLREADING orders it right to left.
TEST_F(MessageBoxes, RightToLeftFlagsAlignAndOrderTheText) {
    // Three steps: no flag gives a left-aligned text, MB_RIGHT alone changes only the alignment,
    // and both flags add the reading order.
    for (UINT flags : {0u, static_cast<UINT>(MB_RIGHT), static_cast<UINT>(MB_RIGHT | MB_RTLREADING)}) {
        DWORD style = 0, exStyle = 0;
        whenShown([&](HWND box) {
            HWND text = GetDlgItem(box, 0xFFFF);
            style = static_cast<DWORD>(GetWindowLongW(text, GWL_STYLE));
            exStyle = static_cast<DWORD>(GetWindowLongW(text, GWL_EXSTYLE));
            if (flags == (MB_RIGHT | MB_RTLREADING)) {
                // Paints what is pending first, so that the saved picture shows the drawn box.
                UpdateWindow(box);
                EXPECT_TRUE(dx::saveWindowPng(box, (dx::user::test::outputDir() / "message_box_rtl.png").string()));
            }
        });
        MessageBoxW(nullptr, u"\u05D4\u05D3\u05D9\u05E1\u05E7 \u05DE\u05DC\u05D0 (disk full).", u"Form Overlay", MB_OK | flags);
        // The alignment is a value within the type bits, not a bit of its own, so the style is
        // masked before it is compared.
        EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>((flags & MB_RIGHT) ? SS_RIGHT : SS_LEFT)) << flags;
        EXPECT_EQ(exStyle & WS_EX_RTLREADING, static_cast<DWORD>((flags & MB_RTLREADING) ? WS_EX_RTLREADING : 0)) << flags;
    }
}

TEST_F(MessageBoxes, APictureShowsTheBox) {
    using dx::user::test::placeOf;
    using dx::user::test::surfacePixels;
    for (UINT icon : {MB_ICONERROR, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONINFORMATION}) {
        whenShown([icon](HWND box) {
            // The pixels are read straight after this, so the box has to be painted by then.
            UpdateWindow(box);
            auto p = surfacePixels(box);
            RECT r = placeOf(GetDlgItem(box, 20));
            int inked = 0;
            // Counts the pixels that differ from the background colour; an icon that was not drawn
            // would give none.
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) inked += p.at(x, y) != 0xD4D0C8u;
            EXPECT_GT(inked, 100) << "the icon is drawn " << icon;
            DWORD disc = icon == MB_ICONERROR ? 0xFF0000u : icon == MB_ICONWARNING ? 0xFFFF00u : 0x0000FFu;
            // One pixel 8 to the right and 16 down in the icon's control is expected to show the
            // plain colour of the disc.
            EXPECT_EQ(p.at(r.left + 8, r.top + 16), disc) << "red for errors, yellow for warnings, blue else";
            RECT text = placeOf(GetDlgItem(box, 0xFFFF));
            int ink = 0;
            // Only fully black pixels count as text.
            for (int y = text.top; y < text.bottom; ++y)
                for (int x = text.left; x < text.right; ++x) ink += p.at(x, y) == 0;
            EXPECT_GT(ink, 20) << "the text is drawn";
            // The shift turns the icon flags into small numbers: 0x10, 0x20, 0x30 and 0x40 give
            // message_box_1.png to message_box_4.png.
            std::string name = "message_box_" + std::to_string(icon >> 4) + ".png";
            EXPECT_TRUE(dx::saveWindowPng(box, (dx::user::test::outputDir() / name).string()));
        });
        MessageBoxW(nullptr, u"The overlay could not be saved.\nThe disk is full or write-protected.", u"Form Overlay",
                    (icon == MB_ICONQUESTION ? MB_YESNOCANCEL : MB_OK) | icon);
    }
}

}  // namespace

namespace {

// The width and height a PNG file's header gives.
std::pair<int, int> pngSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // The first 24 bytes of a PNG reach just far enough: 8 of signature, 8 of length and type of
    // the first chunk, then the width at 16 and the height at 20.
    unsigned char header[24]{};
    size_t got = f ? std::fread(header, 1, sizeof header, f) : 0;
    if (f) std::fclose(f);
    // A missing or short file gives {0, 0}, a size that matches none of the expected ones.
    if (got != sizeof header) return {0, 0};
    // PNG numbers have their high byte first: 00 00 01 A4 is 256 + 164 = 420.
    auto be = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    return {be(16), be(20)};
}

TEST_F(MessageBoxes, TheOwnersPictureShowsTheBoxOverIt) {
    HWND owner = CreateWindowExW(0, u"#32770", u"Printing Preferences", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 250,
                                 420, 260, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    const std::string alone = (dx::user::test::outputDir() / "message_box_owner_alone.png").string();
    const std::string with = (dx::user::test::outputDir() / "message_box_over_owner.png").string();
    ASSERT_TRUE(dx::saveWindowPng(owner, alone));
    RECT box{}, frame{};
    // Saves the owner and not the box, to see whether the box is drawn into its picture.
    whenShown([&](HWND b) {
        GetWindowRect(b, &box);
        EXPECT_TRUE(dx::saveWindowPng(owner, with));
    });
    MessageBoxW(owner, u"Delete the overlay from the printer's disk?", u"Form Overlay", MB_YESNO | MB_ICONQUESTION);
    GetWindowRect(owner, &frame);
    EXPECT_EQ(pngSize(alone), std::make_pair(420, 260));
    RECT all;
    // The picture must cover both windows. If the box lies within the owner this is the owner's
    // own 420 by 260; otherwise it grows to hold the box.
    UnionRect(&all, &box, &frame);
    EXPECT_EQ(pngSize(with), std::make_pair(static_cast<int>(all.right - all.left), static_cast<int>(all.bottom - all.top)));
    ASSERT_TRUE(dx::saveWindowPng(owner, alone));
    EXPECT_EQ(pngSize(alone), std::make_pair(420, 260)) << "a box gone leaves the owner's picture as it was";
    // A pop-up reaching past the owner widens the picture; the rest is desktop.
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, u"STATIC", u"list", WS_POPUP | WS_BORDER | WS_VISIBLE, 650, 400, 150, 150, owner,
                                 nullptr, nullptr, nullptr);
    const std::string beyond = (dx::user::test::outputDir() / "owned_popup_beyond_owner.png").string();
    ASSERT_TRUE(dx::saveWindowPng(owner, beyond));
    // The owner spans 300 to 720 across and 250 to 510 down, and the pop-up reaches 800 and 550.
    // Together that is 800 - 300 = 500 by 550 - 250 = 300.
    EXPECT_EQ(pngSize(beyond), std::make_pair(500, 300));
    ShowWindow(popup, SW_HIDE);
    ASSERT_TRUE(dx::saveWindowPng(owner, alone));
    EXPECT_EQ(pngSize(alone), std::make_pair(420, 260)) << "a hidden pop-up is not in the picture";
    // The pop-up is owned by this window and goes with it.
    DestroyWindow(owner);
}

}  // namespace
