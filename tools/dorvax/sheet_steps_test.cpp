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

// A dialog of one drop-down list (or a list box), in the template form the
// dialog manager reads.
std::vector<WORD> comboDialog(bool listBox = false) {
    std::vector<WORD> t;
    auto dword = [&](DWORD d) {
        t.push_back(static_cast<WORD>(d & 0xFFFF));
        t.push_back(static_cast<WORD>(d >> 16));
    };
    dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
    dword(0);
    for (WORD w : {WORD{1}, WORD{0}, WORD{0}, WORD{160}, WORD{100}, WORD{0}, WORD{0}, WORD{0}}) t.push_back(w);
    if (t.size() % 2) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | (listBox ? LBS_NOTIFY : CBS_DROPDOWNLIST));
    dword(0);
    const WORD kind = listBox ? 0x0083 : 0x0085;
    for (WORD w : {WORD{10}, WORD{10}, WORD{100}, WORD{80}, kComboId, WORD{0xFFFF}, kind, WORD{0}, WORD{0}})
        t.push_back(w);
    return t;
}

struct Seen {
    int changes = 0;       // CBN_SELCHANGE from the list
    int doubleClicks = 0;  // LBN_DBLCLK from a list box
};
Seen* seen = nullptr;

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        HWND combo = GetDlgItem(dialog, kComboId);
        WCHAR kind[16] = {};
        GetClassNameW(combo, kind, 16);
        if (kind[0] == u'L') {
            for (const char16_t* entry : kEntries) SendMessageW(combo, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            return TRUE;
        }
        for (const char16_t* entry : kEntries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        // Lines wider than the list, as the sheets' lists have for their
        // longest entries: only their part inside the list can be clicked.
        SendMessageW(combo, CB_SETHORIZONTALEXTENT, 600, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE && seen) ++seen->changes;
    if (message == WM_COMMAND && LOWORD(wParam) == kComboId && HIWORD(wParam) == LBN_DBLCLK && seen) ++seen->doubleClicks;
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

// Two steps that click one place of one control are two clicks of a
// person who paused between them, never a double click.
TEST(SheetSteps, TwoStepsOnOneControlAreTwoClicks) {
    const std::vector<WORD> bytes = comboDialog(true);
    Seen counts;
    seen = &counts;
    const std::vector<SheetStep> steps = {{"choose", std::to_string(kComboId), "Tres"},
                                          {"choose", std::to_string(kComboId), "Tres"}};
    std::size_t next = 0;
    int phase = 0;
    std::string error;
    dx::setModalIdleHook([&](HWND dialog) {
        if (!error.empty()) return false;
        if (next == steps.size()) {
            EndDialog(dialog, IDOK);
            return true;
        }
        bool again = false;
        if (!performStep(dialog, steps[next], phase, again, error)) return false;
        phase = again ? phase + 1 : 0;
        if (!again) ++next;
        return true;
    });
    DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, dialogProc, 0);
    dx::setModalIdleHook(nullptr);
    seen = nullptr;
    EXPECT_EQ(error, "");
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(counts.doubleClicks, 0);
}

}  // namespace
}  // namespace dorvax
