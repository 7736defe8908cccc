// The editor's scroll bars: position, size, angle and grey level. Each bar
// steps by lines and pages within its range; SB_LEFT and SB_TOP go to the
// range's minimum and SB_RIGHT and SB_BOTTOM to its maximum on every bar.
#include "editor/editor_state.h"

#include "params/model_params.h"

#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace wm {
namespace {

// Turns a scroll message into a new value for position, size, angle or grey level. scroll picks
// the bar by its control id, lets step compute the value from that bar's steps and range, then
// writes the record, the bar and the number beside it. A handled move then marks the record dirty,
// redraws the preview and, on a page, refreshes the store buttons; an unknown bar or code changes
// nothing.
struct BarSteps {
    LONG line;
    LONG page;
    LONG low;
    LONG high;
    // Converts a thumb position to the field's unit: 100 for x and y, whose bars hold hundredths
    // of the field, so thumb 12 gives 1200.
    LONG thumbScale;
};

LONG clamp(LONG v, LONG low, LONG high) { return v < low ? low : (v > high ? high : v); }

// The new value of a bar from its code; false for a code that does nothing.
bool step(const BarSteps& s, int code, int position, LONG current, LONG& out) {
    switch (code) {
    case SB_LINELEFT: out = clamp(current - s.line, s.low, s.high); return true;
    case SB_LINERIGHT: out = clamp(current + s.line, s.low, s.high); return true;
    case SB_PAGELEFT: out = clamp(current - s.page, s.low, s.high); return true;
    case SB_PAGERIGHT: out = clamp(current + s.page, s.low, s.high); return true;
    case SB_THUMBPOSITION:
    // Not clamped here, unlike the line and page steps, because the bar's own range already bounds
    // the thumb.
    case SB_THUMBTRACK: out = position * s.thumbScale; return true;
    case SB_LEFT: out = s.low; return true;
    case SB_RIGHT: out = s.high; return true;
    default: return false;
    }
}

// Maps stored tenths to the bar's signed degrees, dropping the fraction towards zero: 455 gives
// 45, 3150 gives -45.
LONG wholeDegrees(LONG angle) { return (angle > 900 ? angle - 3600 : angle) / 10; }

bool scroll(HWND window, HWND bar, int code, int position, WatermarkEditorState* state) {
    // SB_ENDSCROLL lies above SB_RIGHT, so releasing a bar does not mark the watermark dirty.
    if (code > SB_RIGHT) return false;
    const ds::HostObject* host = hostOfState(state);
    WatermarkBlock* block = wmBlockOf(state);
    const LONG units = block ? block->iPositionUnits : 0;
    LONG u = host && host->pModelRecord ? host->pModelRecord->iUnitsPerInch : 300;
    // In the field's hundredths: with 300 units per inch a line is 300 for inches and 300 * 100 /
    // 254 = 118 for millimetres.
    const LONG lineStep = units == 1 ? u * 100 / 254 : u;
    WatermarkEditorRecord& e = state->edit;
    const int id = GetDlgCtrlID(bar);
    LONG value = 0;
    if (id == kXBar || id == kYBar) {
        SIZE paper{};
        wmGetPreviewGeometry(state, nullptr, nullptr, nullptr, &paper, nullptr);
        // Halving before scaling keeps the limit equal to the bar's range from wmFillEditor: width
        // 4961 gives 2480, then 248000.
        const LONG half = (id == kXBar ? paper.cx : paper.cy) / 2 * 100;
        LONG& field = id == kXBar ? e.x : e.y;
        if (!step({lineStep, 5000 + lineStep, -half, half, 100}, code, position, field, value)) return false;
        field = value;
        SetScrollPos(bar, SB_CTL, value / 100, TRUE);
        wmShowPosition(window, units, state);
    } else if (id == kSizeBar) {
        const LONG limit = wmGetSizeLimit(host);
        if (!step({1, 10, 6, limit, 1}, code, position, e.iSize, value)) return false;
        e.iSize = value > limit ? limit : value;
        SetScrollPos(bar, SB_CTL, e.iSize, TRUE);
        SetDlgItemInt(window, kSizeText, static_cast<UINT>(e.iSize), TRUE);
    } else if (id == kAngleBar) {
        if (!step({1, 11, -90, 90, 1}, code, position, wholeDegrees(e.iAngle), value)) return false;
        // Back to unsigned tenths: -45 becomes -450 + 3600 = 3150, while 45 stays 450.
        e.iAngle = value * 10 + (value < 0 ? 3600 : 0);
        SetScrollPos(bar, SB_CTL, value, TRUE);
        wmShowAngle(window, kAngleText, e.iAngle);
    } else if (id == kGreyBar) {
        if (!step({1, 10, 0, 255, 1}, code, position, e.iRed, value)) return false;
        e.iRed = e.iGreen = e.iBlue = value;
        SetScrollPos(bar, SB_CTL, value, TRUE);
        SetDlgItemInt(window, kGreyText, static_cast<UINT>(value), TRUE);
    } else {
        return false;
    }
    // Set first, so that wmClearDirtyWhenEmpty can take it back for an empty text before the
    // buttons are chosen from it.
    e.fDirty = 1;
    wmRedrawPreview(window, state);
    wmClearDirtyWhenEmpty(state);
    if (state->fDialogMode == 0) {
        if (e.fDirty && block && block->iSelected != 0) wmSetChanged(window, 1);
        wmEnableStoreButtons(window, state, block);
    }
    return true;
}

}  // namespace

LONG_PTR wmEditorHScroll(HWND window, HWND bar, int code, int position) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    return state && scroll(window, bar, code, position, state) ? 1 : 0;
}

LONG_PTR wmEditorVScroll(HWND window, HWND bar, int code, int position) noexcept {
    // The vertical codes share their values with the horizontal ones, SB_LINEUP with SB_LINELEFT
    // for example, so one handler serves both.
    return wmEditorHScroll(window, bar, code, position);
}

}  // namespace wm
