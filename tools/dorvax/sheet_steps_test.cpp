// The steps of `dorvax sheet --do` in a dialog of their own: choosing a
// list's entry changes the selection once, to that entry, whichever way it
// lies from the entry chosen before and however wide the list's lines.
#include "sheet_steps.h"

#include <dx/window_system.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dorvax {
namespace {

constexpr WORD kComboId = 100;
const char16_t* const kEntries[] = {u"Uno", u"Dos", u"Tres", u"Cuatro", u"Cinco", u"Seis"};

// A dialog of one drop-down list, in the template form the dialog manager reads.
std::vector<WORD> comboDialog() {
    std::vector<WORD> t;
    auto dword = [&](DWORD d) {
        t.push_back(static_cast<WORD>(d & 0xFFFF));
        t.push_back(static_cast<WORD>(d >> 16));
    };
    dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
    dword(0);
    for (WORD w : {WORD{1}, WORD{0}, WORD{0}, WORD{160}, WORD{100}, WORD{0}, WORD{0}, WORD{0}}) t.push_back(w);
    if (t.size() % 2) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    dword(0);
    for (WORD w : {WORD{10}, WORD{10}, WORD{100}, WORD{80}, kComboId, WORD{0xFFFF}, WORD{0x0085}, WORD{0}, WORD{0}})
        t.push_back(w);
    return t;
}

struct Seen {
    int changes = 0;  // CBN_SELCHANGE from the list
};
Seen* seen = nullptr;

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        HWND combo = GetDlgItem(dialog, kComboId);
        for (const char16_t* entry : kEntries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        // Lines wider than the list, as the sheets' lists have for their
        // longest entries: only their part inside the list can be clicked.
        SendMessageW(combo, CB_SETHORIZONTALEXTENT, 600, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE && seen) ++seen->changes;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

struct ChooseCase {
    const char* entry;
    LRESULT index;
};

TEST(SheetSteps, ChooseChangesAListOnceToTheEntryChosen) {
    const ChooseCase cases[] = {{"Cinco", 4}, {"Uno", 0}, {"Seis", 5}};
    const std::vector<WORD> bytes = comboDialog();
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.entry);
        Seen counts;
        seen = &counts;
        const SheetStep step{"choose", std::to_string(kComboId), c.entry};
        int phase = 0;
        bool done = false;
        std::string error;
        LRESULT chosen = -1;
        dx::setModalIdleHook([&](HWND dialog) {
            if (!error.empty()) return false;
            if (done) {
                chosen = SendMessageW(GetDlgItem(dialog, kComboId), CB_GETCURSEL, 0, 0);
                EndDialog(dialog, IDOK);
                return true;
            }
            bool again = false;
            if (!performStep(dialog, step, phase, again, error)) return false;
            phase = again ? phase + 1 : 0;
            done = !again;
            return true;
        });
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, dialogProc, 0);
        dx::setModalIdleHook(nullptr);
        seen = nullptr;
        EXPECT_EQ(error, "");
        EXPECT_EQ(chosen, c.index);
        EXPECT_EQ(counts.changes, 1) << "one change, none for the entries between";
    }
}

}  // namespace
}  // namespace dorvax
