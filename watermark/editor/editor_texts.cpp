// The editor's shown values: the position in inches or millimetres with
// the user's decimal separator, the angle with its sign and suffix, the
// state's look in the controls, and the buttons that follow the dirty flag.
#include "editor/editor_state.h"

#include "params/model_params.h"
#include "params/module_state.h"

#include <win/ini.h>
#include <win/prsht.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <cstdio>

namespace wm {
namespace {

// Turns the edited record into what the user reads in the controls. wmShowState pushes the whole
// record out and leaves the angle text to wmShowAngle and the position texts to wmShowPosition,
// which in turn builds its numbers with wmFormatFixed. Nothing here changes the position or the
// angle; the last functions read or clear the dirty flag that decides which buttons are enabled.
constexpr UINT kAngleSuffixString = 19059;

// `out` needs room for 12 characters: a sign, ten digits and the terminator.
void decimal(LONG value, WCHAR* out) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    int i = 0;
    for (; digits[i]; ++i) out[i] = static_cast<WCHAR>(digits[i]);
    out[i] = 0;
}

int length(const WCHAR* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// `at` is the running end of the text. The terminator is written but not counted, so the next
// append overwrites it. The size of `out` is not checked here: the caller must provide the room.
void append(WCHAR* out, int& at, const WCHAR* s, int count) {
    for (int i = 0; i < count && s[i]; ++i) out[at++] = s[i];
    out[at] = 0;
}

// Tenths of a degree become whole signed degrees, cut towards zero. Values above 900 count as
// turned the other way: 3150 gives -450 and so -45, while 900 stays 90.
LONG wholeDegrees(LONG angle) { return (angle > 900 ? angle - 3600 : angle) / 10; }

}  // namespace

// `value` is scaled by ten to the power of `decimals`, so no floating point is needed: with two
// decimals 1234 becomes 12.34. The sign is taken off first so that the padding below counts digits
// alone.
void wmFormatFixed(int decimals, LONG value, WCHAR* out) noexcept {
    WCHAR separator[20];
    GetProfileStringW(u"Intl", u"sDecimal", u".", separator, 20);
    const bool negative = value < 0;
    WCHAR digits[16];
    decimal(negative ? -value : value, digits);
    const int l = length(digits);
    int at = 0;
    out[0] = 0;
    if (negative) append(out, at, u"-", 1);
    // Too few digits for a whole part: pad after the separator. With two decimals -5 has one
    // digit, gets one zero and reads -0.05.
    if (l <= decimals) {
        append(out, at, u"0", 1);
        append(out, at, separator, 19);
        for (int i = l; i < decimals; ++i) append(out, at, u"0", 1);
        append(out, at, digits, l);
    } else {
        append(out, at, digits, l - decimals);
        append(out, at, separator, 19);
        append(out, at, digits + l - decimals, decimals);
    }
}

void wmShowPosition(HWND window, LONG units, WatermarkEditorState* state) noexcept {
    if (state == nullptr) return;
    const ds::HostObject* host = hostOfState(state);
    LONG u = host && host->pModelRecord ? host->pModelRecord->iUnitsPerInch : 0;
    if (u <= 0) u = 300;
    LONG x, y;
    int decimals;
    if (units == 1) {
        // Positions are hundredths of a model unit, and 254 tenths of a millimetre make an inch.
        // At 300 units per inch 30000 gives 254, shown as 25.4. The product is taken in 64 bits
        // because it can pass the range of a LONG.
        x = static_cast<LONG>(static_cast<long long>(state->edit.x) * 254 / (u * 100LL));
        y = static_cast<LONG>(static_cast<long long>(state->edit.y) * 254 / (u * 100LL));
        decimals = 1;
    } else {
        // Hundredths of a unit divided by units per inch are already hundredths of an inch: 30000
        // / 300 is 100, shown as 1.00.
        x = state->edit.x / u;
        y = state->edit.y / u;
        decimals = 2;
    }
    if (state->fYUpwards) y = -y;
    WCHAR text[48];
    wmFormatFixed(decimals, x, text);
    SetDlgItemTextW(window, kXText, text);
    wmFormatFixed(decimals, y, text);
    SetDlgItemTextW(window, kYText, text);
}

void wmShowAngle(HWND window, int control, LONG angle) noexcept {
    const LONG d = wholeDegrees(angle);
    WCHAR text[48];
    int at = 0;
    if (d >= 0) text[at++] = u'+';
    decimal(d, text + at);
    at = length(text);
    append(text, at, wmLoadString(wmLanguage(), kAngleSuffixString, 2), 19);
    SetDlgItemTextW(window, control, text);
}

void wmSetChanged(HWND page, LONG flag) noexcept {
    SendMessageW(GetParent(page), flag ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void wmShowState(HWND window, WatermarkEditorState* state) noexcept {
    const WatermarkEditorRecord& e = state->edit;
    SetDlgItemTextW(window, kTextEdit, e.szText);
    SetScrollPos(GetDlgItem(window, kAngleBar), SB_CTL, wholeDegrees(e.iAngle), TRUE);
    wmShowAngle(window, kAngleText, e.iAngle);
    SetScrollPos(GetDlgItem(window, kXBar), SB_CTL, e.x / 100, TRUE);
    SetScrollPos(GetDlgItem(window, kYBar), SB_CTL, e.y / 100, TRUE);
    SetScrollPos(GetDlgItem(window, kSizeBar), SB_CTL, e.iSize, TRUE);
    SetDlgItemInt(window, kSizeText, static_cast<UINT>(e.iSize), TRUE);
    if (state->fGreyMode) {
        SetScrollPos(GetDlgItem(window, kGreyBar), SB_CTL, e.iRed, TRUE);
        SetDlgItemInt(window, kGreyText, static_cast<UINT>(e.iRed), TRUE);
    }
    const WatermarkBlock* block = wmBlockOf(state);
    wmShowPosition(window, block ? block->iPositionUnits : 0, state);
}

void wmEnableStoreButtons(HWND window, WatermarkEditorState* state, const WatermarkBlock* block) noexcept {
    const bool dirty = state->edit.fDirty != 0;
    const bool chosen = block != nullptr && block->iSelected != 0;
    if (HWND add = GetDlgItem(window, kAddButton)) EnableWindow(add, dirty);
    if (HWND update = GetDlgItem(window, kUpdateButton)) EnableWindow(update, dirty && chosen);
}

// Call this after setting the flag and before wmEnableStoreButtons, which reads it.
void wmClearDirtyWhenEmpty(WatermarkEditorState* state) noexcept {
    if (state->edit.szText[0] == 0) state->edit.fDirty = 0;
}

}  // namespace wm
