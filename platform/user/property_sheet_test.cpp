/*
 * Runs real property sheets and wizards and checks what their pages are told, in which order, and
 * what PropertySheetW answers. A test sets answers in the global page records, then passes steps
 * to run, which plays one step at each idle of the sheet's modal loop. The page procedure finds
 * its record by the index in the page structure's lParam, logs each notification there and gives
 * back the scripted answer. Posted messages and typed keys take effect after the step that made
 * them, so their results are checked in a later step or once the sheet has ended.
 */
#include "input_test_support.h"

#include "dx/window_system.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/prsht.h"
#include "win/sysinfo.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What each page saw, and how it answers, as a sheet script sets it.
struct PageScript {
    // Notification names in order of arrival, as nameOf gives them. An apply caused by OK is
    // logged as "apply(ok)", one caused by Apply as "apply".
    std::vector<std::string> log;
    int initialised = 0;
    // TRUE refuses to let the page be left.
    LRESULT killActive = FALSE;
    LRESULT apply = PSNRET_NOERROR;
    LRESULT queryCancel = FALSE;
    // -1 makes a wizard pass over the page; 0 accepts the activation.
    LRESULT setActive = 0;
    // 0 moves to the next page, -1 stays, and a template id such as 220 goes to the page made from
    // that template.
    LRESULT wizNext = 0;
    LRESULT wizBack = 0;
    LRESULT wizFinish = 0;
    DWORD buttons = 0;  // PSM_SETWIZBUTTONS at PSN_SETACTIVE when set
    LPARAM initParam = 0;
    HWND hwnd = nullptr;
    std::vector<WORD> clicked;  // the ids of BN_CLICKED commands
};
// Global because the dialog procedure and the page callback get no pointer to the fixture, only an
// index. The fourth record belongs to the page that is inserted while a sheet runs.
PageScript pages[4];
std::vector<std::pair<int, UINT>> callbacks;  // page, PSPCB_*

// Codes without a name here become "other", so an unexpected notification still shows up in a log
// and fails an exact comparison.
std::string nameOf(UINT code) {
    switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_HELP: return "help";
    case PSN_WIZBACK: return "wizback";
    case PSN_WIZNEXT: return "wiznext";
    case PSN_WIZFINISH: return "wizfinish";
    default: return "other";
    }
}

// Serves every page of every sheet in these tests. The three kinds of message it handles are
// initialisation, button clicks and notifications; other messages are left to the dialog manager
// by returning FALSE.
INT_PTR CALLBACK pageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* p = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        PageScript& s = pages[p->lParam];
        s.initialised++;
        s.initParam = p->lParam;
        s.hwnd = hwnd;
        // Later messages do not carry the page structure, so the index is kept in the dialog's own
        // user slot for them.
        SetWindowLongPtrW(hwnd, DWLP_USER, p->lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        pages[GetWindowLongPtrW(hwnd, DWLP_USER)].clicked.push_back(LOWORD(wParam));
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    PageScript& s = pages[GetWindowLongPtrW(hwnd, DWLP_USER)];
    auto* note = reinterpret_cast<PSHNOTIFY*>(lParam);
    // For PSN_APPLY the notification's lParam is nonzero when the sheet is closing through OK and
    // zero for the Apply button.
    s.log.push_back(nameOf(note->hdr.code) + (note->hdr.code == PSN_APPLY && note->lParam ? "(ok)" : ""));
    LRESULT answer = 0;
    if (note->hdr.code == PSN_KILLACTIVE) answer = s.killActive;
    if (note->hdr.code == PSN_APPLY) answer = s.apply;
    if (note->hdr.code == PSN_QUERYCANCEL) answer = s.queryCancel;
    if (note->hdr.code == PSN_SETACTIVE) answer = s.setActive;
    if (note->hdr.code == PSN_WIZNEXT) answer = s.wizNext;
    if (note->hdr.code == PSN_WIZBACK) answer = s.wizBack;
    if (note->hdr.code == PSN_WIZFINISH) answer = s.wizFinish;
    // The wizard's buttons are set from within PSN_SETACTIVE, when this page is becoming the
    // current one. The answer is stored after this send, so it is the last thing written before
    // returning.
    if (note->hdr.code == PSN_SETACTIVE && s.buttons) SendMessageW(GetParent(hwnd), PSM_SETWIZBUTTONS, 0, s.buttons);
    // A dialog procedure's return value only says whether the message was handled. The answer
    // itself reaches the sender through DWLP_MSGRESULT.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
    return TRUE;
}

// Records the page and the reason for the call. The nonzero return matters for PSPCB_CREATE, where
// zero would keep the page from being made.
UINT CALLBACK pageCallback(HWND, UINT message, PROPSHEETPAGEW* p) {
    callbacks.emplace_back(static_cast<int>(p->lParam), message);
    return 1;
}

class PropertySheets : public testing::Test {
protected:
    void SetUp() override {
        for (auto& p : pages) p = PageScript{};
        callbacks.clear();
        // The templates give the tabs their titles: 200 is General, 210 Paper and 220 Finishing.
        // The fourth structure reuses 200, so an inserted page is also titled General.
        const WORD templates[] = {200, 210, 220, 200};
        for (int i = 0; i < 4; ++i) {
            PROPSHEETPAGEW& p = structures[i];
            p = PROPSHEETPAGEW{};
            // The V1 size ends with pcRefParent, the last member filled in below.
            p.dwSize = PROPSHEETPAGEW_V1_SIZE;
            p.dwFlags = PSP_USECALLBACK | PSP_USEREFPARENT;
            p.hInstance = GetModuleHandleW(nullptr);
            p.pszTemplate = MAKEINTRESOURCEW(templates[i]);
            p.pfnDlgProc = pageProc;
            p.lParam = i;
            p.pfnCallback = pageCallback;
            // Pages made from these structures count themselves in references, one up when made
            // and one down when released, so zero at the end means that none was leaked.
            p.pcRefParent = &references;
        }
    }
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // Runs the sheet; each idle of its modal loop takes the next step of the script.
    INT_PTR run(std::vector<std::function<void(HWND)>> script, DWORD flags = 0) {
        // Only the first three structures become pages here; the sheet takes over their handles
        // and releases them when it ends.
        HPROPSHEETPAGE handles[3];
        for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPageW(&structures[i]);
        size_t step = 0;
        dx::setModalIdleHook([&](HWND sheet) {
            // Once the script is used up the hook answers false and a sheet that is still open is
            // dismissed, so a test need not close it itself.
            if (step == script.size()) return false;
            script[step++](sheet);
            return true;
        });
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.hInstance = GetModuleHandleW(nullptr);
        header.pszCaption = u"Printer";
        header.dwFlags = flags;
        header.nPages = 3;
        header.phpage = handles;
        INT_PTR answer = PropertySheetW(&header);
        // A sheet that ended early would skip the remaining steps together with their checks; this
        // makes that a failure.
        EXPECT_EQ(step, script.size());
        return answer;
    }
    // Keys through the input queue, as a user types them.
    static void keys(std::initializer_list<std::pair<WORD, bool>> strokes) { dx::user::test::sendKeys(strokes); }
    // Gives the index of the page's record, not its tab position: with a page inserted in front,
    // structure 1 sits at tab 2 and the answer is still 1. It is -1 when the sheet has no current
    // page, and the null test keeps pages without a dialog from matching then.
    static int current(HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        for (int i = 0; i < 4; ++i)
            if (page && pages[i].hwnd == page) return i;
        return -1;
    }
    // IsWindowVisible also needs the parents to be visible, so this holds only while the sheet
    // itself is shown.
    static bool shown(HWND sheet, int id) { return IsWindowVisible(GetDlgItem(sheet, id)) != 0; }
    static bool enabled(HWND sheet, int id) { return IsWindowEnabled(GetDlgItem(sheet, id)) != 0; }
    PROPSHEETPAGEW structures[4];
    UINT references = 0;
};

TEST_F(PropertySheets, TheFrameHoldsItsControlsInOrderAndMakesPagesAtTheirFirstSelection) {
    std::vector<int> ids;
    INT_PTR answer = run({
        [&](HWND sheet) {
            // Walks the frame's children in z-order, which is also their tab order. It runs before
            // page 2 is made, so the list holds a single page dialog, with id 0.
            for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(c));
            EXPECT_EQ(pages[0].initialised, 1);
            EXPECT_EQ(pages[1].initialised, 0);
            EXPECT_EQ(pages[0].initParam, 0);
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), pages[0].hwnd);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW)));
            EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMCOUNT, 0, 0), 3);
            // With no handle in lParam, wParam is the index to select. Going from 0 straight to 2
            // must leave page 1 unmade.
            SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
            EXPECT_EQ(pages[2].initialised, 1);
            EXPECT_EQ(pages[1].initialised, 0);
        },
        [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0); },
    });
    EXPECT_EQ(answer, 0);
    // The tab control, the first page made (placed after it), OK, Cancel, Apply, Help.
    std::vector<int> expected{IDC_PROPSHEET_TABCONTROL, 0, IDOK, IDCANCEL, IDC_PROPSHEET_APPLYNOW, IDHELP};
    EXPECT_EQ(ids, expected);
    // Page 0 was left before the cancel, so it hears reset but not querycancel: that question goes
    // to the current page, while reset goes to the pages that were made.
    EXPECT_EQ(pages[0].log, (std::vector<std::string>{"setactive", "killactive", "reset"}));
    EXPECT_EQ(pages[2].log, (std::vector<std::string>{"setactive", "querycancel", "reset"}));
    EXPECT_TRUE(pages[1].log.empty());
}

// The frame's own texts speak the interface language, as a system of that
// language shows them beside the pages.
TEST_F(PropertySheets, TheFrameSpeaksTheInterfaceLanguage) {
    // One sheet to run: its language, its flags, the buttons to read and the texts expected. texts
    // has one entry more than ids, because the caption comes first.
    struct Case {
        LANGID language;
        DWORD flags;
        std::vector<int> ids;
        std::vector<std::u16string> texts;  // the caption, then the buttons' texts
    };
    const std::vector<int> sheetButtons{IDOK, IDCANCEL, IDC_PROPSHEET_APPLYNOW, IDHELP};
    const std::vector<int> wizardButtons{ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL};
    const Case cases[] = {
        {0x0409, PSH_PROPTITLE, sheetButtons, {u"Properties for Printer", u"OK", u"Cancel", u"&Apply", u"Help"}},
        {0x0c0a, PSH_PROPTITLE, sheetButtons, {u"Propiedades de Printer", u"Aceptar", u"Cancelar", u"&Aplicar", u"Ayuda"}},
        {0x0c0a, PSH_WIZARD, wizardButtons, {u"Printer", u"< &Atr\u00e1s", u"&Siguiente >", u"Finalizar", u"Cancelar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the sheet is made, so that the frame's caption and buttons are built in this
        // language.
        dx::setInterfaceLanguage(c.language);
        std::vector<std::u16string> texts;
        run({[&](HWND sheet) {
                 WCHAR text[64];
                 GetWindowTextW(sheet, text, 64);
                 texts.emplace_back(text);
                 for (int id : c.ids) {
                     GetDlgItemTextW(sheet, id, text, 64);
                     texts.emplace_back(text);
                 }
                 // Posted rather than sent, so the sheet starts closing only after this step has
                 // returned to the loop.
                 PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
             }},
            c.flags | PSH_HASHELP);
        EXPECT_EQ(texts, c.texts);
    }
    // The language would otherwise stay Spanish for the tests that follow, and one of them expects
    // an English caption. The loop uses no fatal checks, so this line is reached even when a
    // comparison fails.
    dx::resetInterfaceLanguage();
}

TEST_F(PropertySheets, APageMayRefuseToBeLeft) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            pages[0].killActive = TRUE;
            EXPECT_FALSE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
            // The current page is asked before the new one is made, so a refusal leaves page 1
            // without a dialog.
            EXPECT_EQ(pages[1].initialised, 0);
            pages[0].killActive = FALSE;
            EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
            EXPECT_EQ(pages[1].initialised, 1);
        },
        [&](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(PropertySheets, ApplyReachesOnlyThePagesMadeAndOkAnswersOne) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
            // PSM_CHANGED names the page by its dialog window. It enables Apply, and applying
            // successfully disables it again, as the next step checks.
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(pages[1].hwnd), 0);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW)));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        },
        [&](HWND sheet) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW)));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(pages[0].log, (std::vector<std::string>{"setactive", "killactive", "apply", "apply(ok)"}));
    // Selecting page 1 gives setactive, Apply gives killactive and apply, and OK gives killactive
    // and apply(ok). Page 0 gets killactive just once, when it is left, because applying asks only
    // the current page whether it may be left.
    EXPECT_EQ(pages[1].log, (std::vector<std::string>{"setactive", "killactive", "apply", "killactive", "apply(ok)"}));
    EXPECT_TRUE(pages[2].log.empty());
}

TEST_F(PropertySheets, AnInvalidPageWithNoChangePageComesForwardAndTheSheetStays) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
            // Page 0 is not the current page at this point, but it has a dialog, so OK still asks
            // it to apply and its refusal brings it to the front.
            pages[0].apply = PSNRET_INVALID_NOCHANGEPAGE;
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
        [&](HWND sheet) {
            EXPECT_TRUE(IsWindow(sheet));
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), pages[0].hwnd);
            // Both pages would refuse. The last step clears only page 0's refusal, and the cancel
            // then succeeds, which shows that page 1, not being current, is not asked.
            pages[1].queryCancel = TRUE;
            pages[0].queryCancel = TRUE;
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
        [&](HWND sheet) {
            EXPECT_TRUE(IsWindow(sheet));  // the cancel was refused
            pages[0].queryCancel = FALSE;
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(pages[1].log.back(), "reset");
}

TEST_F(PropertySheets, PageCallbacksAndReferencesBalance) {
    run({[&](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); }});  // then left alone: dismissed
    std::vector<std::pair<int, UINT>> expected{{0, PSPCB_ADDREF}, {1, PSPCB_ADDREF}, {2, PSPCB_ADDREF}, {0, PSPCB_CREATE},
                                               {1, PSPCB_CREATE}, {0, PSPCB_RELEASE}, {1, PSPCB_RELEASE}, {2, PSPCB_RELEASE}};
    // The three ADDREF calls come from making the handles and the CREATE calls from first
    // selections. Page 2 was never selected, so it has an ADDREF and a RELEASE but no CREATE.
    EXPECT_EQ(callbacks, expected);
    EXPECT_EQ(references, 0u);
}

TEST_F(PropertySheets, BadHeadersAndPagesFail) {
    PROPSHEETHEADERW header{};
    // Four bytes short of the full structure, which is enough for the header to be rejected with
    // -1.
    header.dwSize = sizeof header - 4;
    header.nPages = 1;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.ppsp = structures;
    EXPECT_EQ(PropertySheetW(&header), -1);
    header.dwSize = sizeof header;
    // One above the limit; the size is valid again, so the page count alone causes the failure.
    header.nPages = MAXPROPPAGES + 1;
    EXPECT_EQ(PropertySheetW(&header), -1);
    PROPSHEETPAGEW small = structures[0];
    small.dwSize = PROPSHEETPAGEW_V1_SIZE - 8;
    // Cleared first so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Structures given in the header are made into pages and released with the sheet.
    dx::setModalIdleHook([](HWND sheet) {
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        return true;
    });
    // Pages given through ppsp are found by stepping dwSize bytes from one to the next. With the
    // shorter V1 size the second page would be read from inside the first array element.
    for (auto& structure : structures) structure.dwSize = sizeof(PROPSHEETPAGEW);  // they follow each other by their sizes
    header.nPages = 2;
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(references, 0u);
}

TEST_F(PropertySheets, AWizardMovesByBackAndNextAsItsPagesSay) {
    // Each page sets its own buttons when it is activated: only Next on the first, Back and Next
    // on the second, Back and Finish on the last.
    pages[0].buttons = PSWIZB_NEXT;
    pages[1].buttons = PSWIZB_BACK | PSWIZB_NEXT;
    pages[2].buttons = PSWIZB_BACK | PSWIZB_FINISH;
    INT_PTR answer = run(
        {
            [&](HWND sheet) {
                EXPECT_EQ(GetDlgItem(sheet, IDC_PROPSHEET_TABCONTROL), nullptr);
                EXPECT_EQ(current(sheet), 0);
                EXPECT_FALSE(enabled(sheet, ID_WIZBACK));
                EXPECT_TRUE(shown(sheet, ID_WIZNEXT) && enabled(sheet, ID_WIZNEXT));
                EXPECT_FALSE(shown(sheet, ID_WIZFINISH));
                // DM_GETDEFID returns the default button's id in the low word and a flag in the
                // high word, so only the low word is compared.
                EXPECT_EQ(LOWORD(SendMessageW(sheet, DM_GETDEFID, 0, 0)), ID_WIZNEXT);
                pages[0].wizNext = -1;  // the page keeps the wizard where it is
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
            },
            [&](HWND sheet) {
                EXPECT_EQ(current(sheet), 0);
                pages[0].wizNext = 0;
                keys({{VK_RETURN, false}, {VK_RETURN, true}});  // Enter presses the default button, Next
            },
            [&](HWND sheet) {
                EXPECT_EQ(current(sheet), 1);
                EXPECT_TRUE(enabled(sheet, ID_WIZBACK));
                EXPECT_FALSE(IsWindowVisible(pages[0].hwnd));
                pages[1].wizNext = 220;  // straight to the page of template 220
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
            },
            [&](HWND sheet) {
                EXPECT_EQ(current(sheet), 2);
                EXPECT_FALSE(shown(sheet, ID_WIZNEXT));
                EXPECT_TRUE(shown(sheet, ID_WIZFINISH) && enabled(sheet, ID_WIZFINISH));
                EXPECT_EQ(LOWORD(SendMessageW(sheet, DM_GETDEFID, 0, 0)), ID_WIZFINISH);
                // Back from page 2 tries page 1, is answered -1 and goes on to page 0. Page 1's
                // log gains a setactive without a killactive.
                pages[1].setActive = -1;  // passed over on the way back
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_BACK, 0);
            },
            [&](HWND sheet) {
                EXPECT_EQ(current(sheet), 0);
                pages[1].setActive = 0;
                // A direct selection sends killactive and setactive but no wizard notification, so
                // page 0's log ends in killactive with no third wiznext.
                SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
                pages[2].wizFinish = TRUE;  // refused: the wizard stays
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
            },
            [&](HWND sheet) {
                EXPECT_TRUE(IsWindowVisible(sheet));
                pages[2].wizFinish = FALSE;
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
            },
        },
        PSH_WIZARD);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(pages[0].log, (std::vector<std::string>{"setactive", "wiznext", "wiznext", "killactive", "setactive", "killactive"}));
    EXPECT_EQ(pages[1].log, (std::vector<std::string>{"setactive", "wiznext", "killactive", "setactive"}));
    // The first wizfinish was refused and the second accepted. Finishing sends neither killactive
    // nor apply.
    EXPECT_EQ(pages[2].log, (std::vector<std::string>{"setactive", "wizback", "killactive", "setactive", "wizfinish", "wizfinish"}));
}

TEST_F(PropertySheets, ACancelledWizardAnswersZeroAndFinishTextLeavesFinishAlone) {
    INT_PTR answer = run(
        {
            [&](HWND sheet) {
                // Setting a finish text hides Back and Next and leaves Finish visible under the
                // new text.
                SendMessageW(sheet, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(u"Close"));
                EXPECT_FALSE(shown(sheet, ID_WIZBACK));
                EXPECT_FALSE(shown(sheet, ID_WIZNEXT));
                EXPECT_TRUE(shown(sheet, ID_WIZFINISH));
                WCHAR text[16];
                GetDlgItemTextW(sheet, ID_WIZFINISH, text, 16);
                EXPECT_EQ(std::u16string(text), u"Close");
                keys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
            },
        },
        PSH_WIZARD);
    EXPECT_EQ(answer, 0);
    // Escape acts as Cancel: the current page is asked first, then told to reset.
    EXPECT_EQ(pages[0].log, (std::vector<std::string>{"setactive", "querycancel", "reset"}));
}

TEST_F(PropertySheets, CtrlTabGoesRoundTheTabsUnlessThePageRefuses) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            // The bool of each pair is true for a key's release. The sheet's loop handles the keys
            // after this step, so the page they lead to is checked in the next one.
            keys({{VK_CONTROL, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_CONTROL, true}});
        },
        [&](HWND sheet) {
            EXPECT_EQ(current(sheet), 1);
            EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETCURSEL, 0, 0), 1);
            keys({{VK_CONTROL, false}, {VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}, {VK_CONTROL, true}});
        },
        [&](HWND sheet) {
            EXPECT_EQ(current(sheet), 0);
            // Ctrl+Page Up goes back one tab, and from tab 0 that wraps to the last, tab 2.
            keys({{VK_CONTROL, false}, {VK_PRIOR, false}, {VK_PRIOR, true}, {VK_CONTROL, true}});  // round to the last
        },
        [&](HWND sheet) {
            EXPECT_EQ(current(sheet), 2);
            // Ctrl+Page Down would wrap from tab 2 to tab 0, but the page refuses to be left, so
            // the sheet stays on it.
            pages[2].killActive = TRUE;
            keys({{VK_CONTROL, false}, {VK_NEXT, false}, {VK_NEXT, true}, {VK_CONTROL, true}});
        },
        [&](HWND sheet) {
            EXPECT_EQ(current(sheet), 2);
            pages[2].killActive = FALSE;
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    EXPECT_EQ(answer, 0);
}

// Enter presses the page's push button that has the focus (the page hears
// its click), and from an edit the sheet's default button, OK.
TEST_F(PropertySheets, EnterPressesTheFocusedButtonOfAPageElseTheDefaultOne) {
    // Page 1 is built from template 230 for this test, for its push button 231 and its edit 232.
    structures[1].pszTemplate = MAKEINTRESOURCEW(230);
    INT_PTR answer = run({
        [&](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
        [&](HWND) {
            SetFocus(GetDlgItem(pages[1].hwnd, 231));
            keys({{VK_RETURN, false}, {VK_RETURN, true}});
        },
        [&](HWND) {
            EXPECT_EQ(pages[1].clicked, std::vector<WORD>{231});
            SetFocus(GetDlgItem(pages[1].hwnd, 232));
            keys({{VK_RETURN, false}, {VK_RETURN, true}});
        },
    });
    EXPECT_EQ(answer, 1) << "OK ended the sheet";
    // Still a single click: the second Enter, typed in the edit, went to OK and not to the page's
    // button.
    EXPECT_EQ(pages[1].clicked, std::vector<WORD>{231});
}

TEST_F(PropertySheets, PagesAreAddedInsertedAndRemovedWhileTheSheetRuns) {
    HPROPSHEETPAGE added = CreatePropertySheetPageW(&structures[3]);
    ASSERT_NE(added, nullptr);
    std::vector<std::u16string> titles;
    // Reads the titles from the tab control itself, so the checks cover the tabs the user sees and
    // their order.
    auto readTitles = [&](HWND sheet) {
        titles.clear();
        HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        for (int i = 0; i < SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0); ++i) {
            WCHAR text[32];
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 32;
            SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            titles.push_back(text);
        }
    };
    // Made from structure 2, so it shares the title Finishing and the record of the sheet's own
    // third page. The two are told apart by their handles.
    HPROPSHEETPAGE second = CreatePropertySheetPageW(&structures[2]);
    ASSERT_NE(second, nullptr);
    INT_PTR answer = run({
        [&](HWND sheet) {
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
            // Before the current page: it stays current, one place on.
            EXPECT_TRUE(SendMessageW(sheet, PSM_INSERTPAGE, 0, reinterpret_cast<LPARAM>(added)));
            readTitles(sheet);
            // By structure the tabs were 0, 1, 2 and are now 3, 0, 1, 2. Page 1 is still current
            // although its tab moved from 1 to 2.
            EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"General", u"Paper", u"Finishing"}));
            EXPECT_EQ(current(sheet), 1);
            EXPECT_FALSE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added))) << "a page is in a sheet once";
            EXPECT_FALSE(SendMessageW(sheet, PSM_ADDPAGE, 0, 0));
            // A page of the sheet names the place after it.
            EXPECT_TRUE(SendMessageW(sheet, PSM_INSERTPAGE, reinterpret_cast<WPARAM>(added), reinterpret_cast<LPARAM>(second)));
            readTitles(sheet);
            EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"Finishing", u"General", u"Paper", u"Finishing"}));
            // Three pages from run, plus added and second.
            EXPECT_EQ(references, 5u);
            // A handle in lParam names the page to remove. Without one, wParam is taken as the
            // index, as in the removal of tab 2 further down.
            SendMessageW(sheet, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(second));
            EXPECT_EQ(references, 4u);
            SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
            // Tab 0 is now the inserted page, whose record is number 3.
            EXPECT_EQ(current(sheet), 3);
            // The current page removed: its neighbour comes forward and the page is released.
            SendMessageW(sheet, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(added));
            EXPECT_EQ(references, 3u);
            readTitles(sheet);
            EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"Paper", u"Finishing"}));
            EXPECT_EQ(current(sheet), 0);
            // Removing the current page sends it no killactive, so it is not asked whether it may
            // be left.
            EXPECT_EQ(pages[3].log, (std::vector<std::string>{"setactive"}));
            // PSH_PROPTITLE in wParam puts the frame's own "Properties for" in front of the text.
            SendMessageW(sheet, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Office printer"));
            WCHAR caption[64];
            GetWindowTextW(sheet, caption, 64);
            EXPECT_EQ(std::u16string(caption), u"Properties for Office printer");
            SendMessageW(sheet, PSM_REMOVEPAGE, 2, 0);
            readTitles(sheet);
            EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"Paper"}));
            // The sheet takes the new handle over and releases it at its end, so the handle is not
            // kept here.
            EXPECT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&structures[2]))));
            readTitles(sheet);
            EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"Paper", u"Finishing"}));
        },
        [&](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(references, 0u);
}

TEST_F(PropertySheets, AModelessSheetRunsInItsOwnersLoopUntilItEnds) {
    HPROPSHEETPAGE handles[3];
    for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPageW(&structures[i]);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_MODELESS;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = u"Printer";
    header.nPages = 3;
    header.phpage = handles;
    // A modeless sheet returns at once, and the result is its window instead of an answer.
    auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_TRUE(IsWindowVisible(sheet));
    // -1 stands for a sheet that has not ended; the OK below turns it into 1.
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), -1);
    // Stands in for the owner's message loop. The sheet sees each message first, which is how
    // Ctrl+Tab reaches it, and only messages it does not take are dispatched.
    auto pump = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg))) DispatchMessageW(&msg);
    };
    pump();
    keys({{VK_CONTROL, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_CONTROL, true}});
    pump();
    EXPECT_EQ(current(sheet), 1);
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    pump();
    // A null current page is the owner's sign that the sheet has ended and may be destroyed.
    EXPECT_EQ(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0) << "ended: its owner destroys it";
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), 1);
    EXPECT_TRUE(IsWindow(sheet));
    // Ending the sheet does not release its pages; destroying the window does, and the count falls
    // from 3 to 0.
    EXPECT_EQ(references, 3u);
    DestroyWindow(sheet);
    EXPECT_EQ(references, 0u);
    EXPECT_EQ(pages[1].log, (std::vector<std::string>{"setactive", "killactive", "apply(ok)"}));
}

}  // namespace
