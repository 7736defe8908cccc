#include "dx/window_system.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/prsht.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What each page saw, and how it answers, as a sheet script sets it.
struct PageScript {
    std::vector<std::string> log;
    int initialised = 0;
    LRESULT killActive = FALSE;
    LRESULT apply = PSNRET_NOERROR;
    LRESULT queryCancel = FALSE;
    LPARAM initParam = 0;
    HWND hwnd = nullptr;
};
PageScript pages[3];
std::vector<std::pair<int, UINT>> callbacks;  // page, PSPCB_*

std::string nameOf(UINT code) {
    switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_HELP: return "help";
    default: return "other";
    }
}

INT_PTR CALLBACK pageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* p = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        PageScript& s = pages[p->lParam];
        s.initialised++;
        s.initParam = p->lParam;
        s.hwnd = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, p->lParam);
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    PageScript& s = pages[GetWindowLongPtrW(hwnd, DWLP_USER)];
    auto* note = reinterpret_cast<PSHNOTIFY*>(lParam);
    s.log.push_back(nameOf(note->hdr.code) + (note->hdr.code == PSN_APPLY && note->lParam ? "(ok)" : ""));
    LRESULT answer = 0;
    if (note->hdr.code == PSN_KILLACTIVE) answer = s.killActive;
    if (note->hdr.code == PSN_APPLY) answer = s.apply;
    if (note->hdr.code == PSN_QUERYCANCEL) answer = s.queryCancel;
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
    return TRUE;
}

UINT CALLBACK pageCallback(HWND, UINT message, PROPSHEETPAGEW* p) {
    callbacks.emplace_back(static_cast<int>(p->lParam), message);
    return 1;
}

class PropertySheets : public testing::Test {
protected:
    void SetUp() override {
        for (auto& p : pages) p = PageScript{};
        callbacks.clear();
        const WORD templates[] = {200, 210, 220};
        for (int i = 0; i < 3; ++i) {
            PROPSHEETPAGEW& p = structures[i];
            p = PROPSHEETPAGEW{};
            p.dwSize = PROPSHEETPAGEW_V1_SIZE;
            p.dwFlags = PSP_USECALLBACK | PSP_USEREFPARENT;
            p.hInstance = GetModuleHandleW(nullptr);
            p.pszTemplate = MAKEINTRESOURCEW(templates[i]);
            p.pfnDlgProc = pageProc;
            p.lParam = i;
            p.pfnCallback = pageCallback;
            p.pcRefParent = &references;
        }
    }
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // Runs the sheet; each idle of its modal loop takes the next step of the script.
    INT_PTR run(std::vector<std::function<void(HWND)>> script) {
        HPROPSHEETPAGE handles[3];
        for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPageW(&structures[i]);
        size_t step = 0;
        dx::setModalIdleHook([&](HWND sheet) {
            if (step == script.size()) return false;
            script[step++](sheet);
            return true;
        });
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.hInstance = GetModuleHandleW(nullptr);
        header.pszCaption = u"Printer";
        header.nPages = 3;
        header.phpage = handles;
        INT_PTR answer = PropertySheetW(&header);
        EXPECT_EQ(step, script.size());
        return answer;
    }
    PROPSHEETPAGEW structures[3];
    UINT references = 0;
};

TEST_F(PropertySheets, TheFrameHoldsItsControlsInOrderAndMakesPagesAtTheirFirstSelection) {
    std::vector<int> ids;
    INT_PTR answer = run({
        [&](HWND sheet) {
            for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(c));
            EXPECT_EQ(pages[0].initialised, 1);
            EXPECT_EQ(pages[1].initialised, 0);
            EXPECT_EQ(pages[0].initParam, 0);
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), pages[0].hwnd);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW)));
            EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMCOUNT, 0, 0), 3);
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
    EXPECT_EQ(pages[0].log, (std::vector<std::string>{"setactive", "killactive", "reset"}));
    EXPECT_EQ(pages[2].log, (std::vector<std::string>{"setactive", "querycancel", "reset"}));
    EXPECT_TRUE(pages[1].log.empty());
}

TEST_F(PropertySheets, APageMayRefuseToBeLeft) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            pages[0].killActive = TRUE;
            EXPECT_FALSE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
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
    EXPECT_EQ(pages[1].log, (std::vector<std::string>{"setactive", "killactive", "apply", "killactive", "apply(ok)"}));
    EXPECT_TRUE(pages[2].log.empty());
}

TEST_F(PropertySheets, AnInvalidPageWithNoChangePageComesForwardAndTheSheetStays) {
    INT_PTR answer = run({
        [&](HWND sheet) {
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
            pages[0].apply = PSNRET_INVALID_NOCHANGEPAGE;
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
        [&](HWND sheet) {
            EXPECT_TRUE(IsWindow(sheet));
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), pages[0].hwnd);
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
    EXPECT_EQ(callbacks, expected);
    EXPECT_EQ(references, 0u);
}

TEST_F(PropertySheets, BadHeadersAndPagesFail) {
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header - 4;
    header.nPages = 1;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.ppsp = structures;
    EXPECT_EQ(PropertySheetW(&header), -1);
    header.dwSize = sizeof header;
    header.nPages = MAXPROPPAGES + 1;
    EXPECT_EQ(PropertySheetW(&header), -1);
    PROPSHEETPAGEW small = structures[0];
    small.dwSize = PROPSHEETPAGEW_V1_SIZE - 8;
    SetLastError(0);
    EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Structures given in the header are made into pages and released with the sheet.
    dx::setModalIdleHook([](HWND sheet) {
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        return true;
    });
    for (auto& structure : structures) structure.dwSize = sizeof(PROPSHEETPAGEW);  // they follow each other by their sizes
    header.nPages = 2;
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(references, 0u);
}

}  // namespace
