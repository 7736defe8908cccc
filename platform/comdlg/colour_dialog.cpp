// ChooseColorW: the 48 basic colours and the 16 custom ones as swatches,
// and, opened full (CC_FULLOPEN or "Define Custom Colors"), the colour
// field of hue and saturation, the luminosity bar and the six numbers,
// kept in step. OK hands back the colour and writes the custom colours back.
#include "dialog_layout.h"
#include "dx/interface_texts.h"

#include "dx/common_dialogs.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/user_drawing.h"

#include <algorithm>
#include <array>

namespace dx::comdlg {
namespace {

// Posted by initialise when an answer is waiting, and handled by applyAnswer.
constexpr UINT kApplyAnswer = WM_APP + 0x3A2;
constexpr WORD kLabel = 0xFFFF;
// Hue runs from 0 to 239 and wraps, while luminosity and saturation run from 0 to 240. Greys have
// no hue and are given 160.
constexpr int kHlsMax = 240, kRgbMax = 255, kUndefinedHue = kHlsMax * 2 / 3;

// Red sits in the lowest byte, so rgb(255, 128, 0) is 0x0080FF.
constexpr COLORREF rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr int red(COLORREF c) { return c & 0xFF; }
constexpr int green(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int blue(COLORREF c) { return (c >> 16) & 0xFF; }

// Listed row by row, eight to a row. The index doubles as the cell number in paint and click, so
// reordering the table moves the swatches.
constexpr COLORREF kBasic[48] = {
    rgb(255, 128, 128), rgb(255, 255, 128), rgb(128, 255, 128), rgb(0, 255, 128), rgb(128, 255, 255), rgb(0, 128, 255), rgb(255, 128, 192), rgb(255, 128, 255),
    rgb(255, 0, 0),     rgb(255, 255, 0),   rgb(128, 255, 0),   rgb(0, 255, 64),  rgb(0, 255, 255),   rgb(0, 128, 192), rgb(128, 128, 192), rgb(255, 0, 255),
    rgb(128, 64, 64),   rgb(255, 128, 64),  rgb(0, 255, 0),     rgb(0, 128, 128), rgb(0, 64, 128),    rgb(128, 128, 255), rgb(128, 0, 64),  rgb(255, 0, 128),
    rgb(128, 0, 0),     rgb(255, 128, 0),   rgb(0, 128, 0),     rgb(0, 128, 64),  rgb(0, 0, 255),     rgb(0, 0, 160),   rgb(128, 0, 128),   rgb(128, 0, 255),
    rgb(64, 0, 0),      rgb(128, 64, 0),    rgb(0, 64, 0),      rgb(0, 64, 64),   rgb(0, 0, 128),     rgb(0, 0, 64),    rgb(64, 0, 64),     rgb(64, 0, 128),
    rgb(0, 0, 0),       rgb(128, 128, 0),   rgb(128, 128, 64),  rgb(128, 128, 128), rgb(64, 128, 128), rgb(192, 192, 192), rgb(64, 0, 64),  rgb(255, 255, 255),
};

// The order is hue, luminosity, saturation, and the brace initialisers below depend on it.
struct Hls {
    int h, l, s;
};

// Works in whole numbers, adding half the divisor to round. For rgb(255, 128, 0), high is 255 and
// low 0, which gives luminosity 120 and saturation 240. The hue is delta(blue) - delta(green), 40
// - 20 = 20.
Hls toHls(COLORREF c) {
    int r = red(c), g = green(c), b = blue(c);
    int high = std::max({r, g, b}), low = std::min({r, g, b});
    Hls out{kUndefinedHue, ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    // Greys leave here with saturation 0, because span is 0 and is divided by below.
    if (high == low) return out;
    int sum = high + low, span = high - low;
    // The spread is measured against the largest one possible at this lightness, with one formula
    // for each half. Neither divisor can be 0 once high and low differ.
    out.s = out.l <= kHlsMax / 2 ? (span * kHlsMax + sum / 2) / sum : (span * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    auto delta = [&](int v) { return ((high - v) * (kHlsMax / 6) + span / 2) / span; };
    if (r == high) out.h = delta(b) - delta(g);
    else if (g == high) out.h = kHlsMax / 3 + delta(r) - delta(b);
    else out.h = 2 * kHlsMax / 3 + delta(g) - delta(r);
    // Reds that lean to blue come out negative: rgb(255, 0, 128) gives 20 - 40 = -20, which wraps
    // to 220.
    out.h = (out.h % kHlsMax + kHlsMax) % kHlsMax;
    return out;
}

// Gives one channel's level between n1 and n2: rising over hues 0 to 39, at n2 up to 119, falling
// until 160, then n1. The wrap on the first line lets callers pass hues shifted by a third of the
// circle either way.
int hueToValue(int n1, int n2, int hue) {
    hue = (hue % kHlsMax + kHlsMax) % kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// The inverse of toHls, up to rounding. For {20, 120, 240} m2 is 240 and m1 is 0. Red looks up hue
// 100 and gets 255, green hue 20 and gets 128, blue hue -60, wrapped to 180, and gets 0.
COLORREF fromHls(Hls c) {
    if (c.s == 0) {
        int v = c.l * kRgbMax / kHlsMax;
        return rgb(v, v, v);
    }
    int m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
    int m1 = 2 * c.l - m2;
    auto channel = [&](int hue) { return std::clamp((hueToValue(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax); };
    return rgb(channel(c.h + kHlsMax / 3), channel(c.h), channel(c.h - kHlsMax / 3));
}

// Lives on the stack of run for as long as the modal dialog does; the dialog keeps a pointer to it
// in DWLP_USER. current and hls describe the same colour and must be changed together.
struct ColourDialog {
    // Borrowed from the caller, and written to only when OK is pressed.
    LPCHOOSECOLORW cc = nullptr;
    std::array<COLORREF, 16> custom{};
    COLORREF current = 0;
    // Held beside the RGB value because that cannot carry everything: at luminosity 0 every hue
    // and saturation is black, yet the cross should keep its place.
    Hls hls{};
    int customSlot = 0;  // where "Add to Custom Colors" puts the colour
    // Decides whether the field and the bar are painted and react to clicks.
    bool full = false;
    // Set while the code fills the number boxes. Doing so sends EN_CHANGE at once, and
    // numberChanged must not take that for typing.
    bool updating = false;
    HWND dialog = nullptr;
    CommonDialogAnswer answer;
    bool accepted = false;
};

// Areas of the dialog in dialog units.
constexpr RECT kBasicArea{4, 14, 148, 98}, kCustomArea{4, 116, 148, 144};
constexpr RECT kField{152, 4, 270, 120}, kLumBar{276, 4, 286, 120}, kCurrent{152, 124, 196, 150};
// The field and bar are painted in this many blocks, but a click is read to the pixel, so more
// colours can be chosen than are drawn.
constexpr int kFieldColumns = 36, kFieldRows = 24, kLumRows = 40;
constexpr short kCompactWidth = 152, kFullWidth = 298;

// The size of a dialog unit depends on the dialog's font, so areas are converted at each use. The
// rectangle is a copy and the constants stay as they are.
RECT pixels(HWND dialog, RECT units) {
    MapDialogRect(dialog, &units);
    return units;
}

// Counts across, then down: index 10 with 8 columns is column 2, row 1. Pixels left over by the
// division belong to no cell. Painting and clicking both use this function, so what is drawn is
// what is hit.
RECT cell(const RECT& area, int columns, int rows, int index) {
    int w = (area.right - area.left) / columns, h = (area.bottom - area.top) / rows;
    int x = area.left + (index % columns) * w, y = area.top + (index / columns) * h;
    return RECT{x, y, x + w, y + h};
}

// The brush is deleted every time; one repaint makes hundreds of them, and leaked ones would
// exhaust the GDI handles.
void fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void swatch(HDC dc, RECT r, COLORREF c, bool chosen) {
    InflateRect(&r, -2, -2);
    // BF_ADJUST shrinks r to the inside of the edge, so the fill does not cover it.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    fill(dc, r, c);
    if (chosen) {
        RECT mark = r;
        // Growing by 3 passes the two-pixel edge by one, which still lies within the cell because
        // of the inset above.
        InflateRect(&mark, 3, 3);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        FrameRect(dc, &mark, black);
    }
}

void paintField(ColourDialog& state, HDC dc) {
    RECT field = pixels(state.dialog, kField), bar = pixels(state.dialog, kLumBar);
    for (int row = 0; row < kFieldRows; ++row)
        for (int column = 0; column < kFieldColumns; ++column) {
            // Both edges come from the same formula, so neighbouring blocks share them and
            // rounding leaves no gaps.
            RECT r{field.left + (field.right - field.left) * column / kFieldColumns, field.top + (field.bottom - field.top) * row / kFieldRows,
                   field.left + (field.right - field.left) * (column + 1) / kFieldColumns,
                   field.top + (field.bottom - field.top) * (row + 1) / kFieldRows};
            // The field is drawn at luminosity 120 whatever the current colour is. Hue grows to
            // the right, and saturation falls from 240 in the top row to 0 in the bottom one.
            fill(dc, r, fromHls({column * kHlsMax / kFieldColumns, kHlsMax / 2, kHlsMax - row * kHlsMax / (kFieldRows - 1)}));
        }
    for (int row = 0; row < kLumRows; ++row) {
        RECT r{bar.left, bar.top + (bar.bottom - bar.top) * row / kLumRows, bar.right, bar.top + (bar.bottom - bar.top) * (row + 1) / kLumRows};
        // The bar uses the current hue and saturation, from white at the top to black at the
        // bottom, so it changes with the colour.
        fill(dc, r, fromHls({state.hls.h, kHlsMax - row * kHlsMax / (kLumRows - 1), state.hls.s}));
    }
    // The cross at the colour's hue and saturation, the arrow at its luminosity.
    int x = field.left + (field.right - field.left - 1) * state.hls.h / (kHlsMax - 1);
    // The inverse of the mapping in click: saturation 240 is the top line, 0 the bottom one.
    int y = field.top + (field.bottom - field.top - 1) * (kHlsMax - state.hls.s) / kHlsMax;
    x = std::clamp<int>(x, field.left + 5, field.right - 6);  // the cross stays inside the field
    y = std::clamp<int>(y, field.top + 5, field.bottom - 6);
    RECT across{x - 5, y - 1, x + 6, y + 2}, down{x - 1, y - 5, x + 2, y + 6};
    fill(dc, across, 0);
    fill(dc, down, 0);
    int ly = bar.top + (bar.bottom - bar.top - 1) * (kHlsMax - state.hls.l) / kHlsMax;
    for (int i = 0; i < 4; ++i) fill(dc, RECT{bar.right + 2 + i, ly - (3 - i), bar.right + 3 + i, ly + (4 - i)}, 0);
    RECT current = pixels(state.dialog, kCurrent);
    DrawEdge(dc, &current, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    fill(dc, current, state.current);
}

void paint(ColourDialog& state) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as drawn. Without it and its EndPaint, WM_PAINT would keep
    // coming.
    HDC dc = BeginPaint(state.dialog, &ps);
    RECT basic = pixels(state.dialog, kBasicArea), custom = pixels(state.dialog, kCustomArea);
    // Basic swatches are marked by value, so a typed colour that equals one marks it too. Custom
    // swatches are marked by slot, as several may hold the same colour.
    for (int i = 0; i < 48; ++i) swatch(dc, cell(basic, 8, 6, i), kBasic[i], kBasic[i] == state.current);
    for (int i = 0; i < 16; ++i) swatch(dc, cell(custom, 8, 2, i), state.custom[static_cast<size_t>(i)], i == state.customSlot);
    if (state.full) paintField(state, dc);
    EndPaint(state.dialog, &ps);
}

void showNumbers(ColourDialog& state) {
    state.updating = true;
    const std::pair<int, int> numbers[] = {{COLOR_HUE, state.hls.h}, {COLOR_SAT, state.hls.s}, {COLOR_LUM, state.hls.l},
                                           {COLOR_RED, red(state.current)}, {COLOR_GREEN, green(state.current)}, {COLOR_BLUE, blue(state.current)}};
    for (auto [id, value] : numbers) SetDlgItemInt(state.dialog, id, static_cast<UINT>(value), FALSE);
    state.updating = false;
    InvalidateRect(state.dialog, nullptr, TRUE);  // the marks move: erase the old ones
}

// For colours known as RGB: hue, luminosity and saturation are derived.
void choose(ColourDialog& state, COLORREF colour) {
    state.current = colour;
    state.hls = toHls(colour);
    showNumbers(state);
}

// For colours known by hue: the values given are stored as they are, not worked out again from the
// RGB, so a hue survives at saturation 0.
void chooseHls(ColourDialog& state, Hls hls) {
    state.hls = hls;
    state.current = fromHls(hls);
    showNumbers(state);
}

// A number typed: the colour follows its RGB or its HLS, clamped to range.
void numberChanged(ColourDialog& state, WORD id) {
    if (state.updating) return;
    BOOL ok = FALSE;
    int value = static_cast<int>(GetDlgItemInt(state.dialog, id, &ok, FALSE));
    // An empty box does not parse. The colour then stays as it was while the user retypes the
    // number.
    if (!ok) return;
    // The comparison relies on the three RGB ids following the three HLS ids.
    if (id >= COLOR_RED) {
        value = std::min(value, kRgbMax);
        int r = red(state.current), g = green(state.current), b = blue(state.current);
        (id == COLOR_RED ? r : id == COLOR_GREEN ? g : b) = value;
        state.current = rgb(r, g, b);
        state.hls = toHls(state.current);
    } else {
        // Only the typed value changes; the other two come from the stored hls, not from the
        // rounded RGB. Hue stops at 239 because 240 would be 0 again.
        Hls hls = state.hls;
        (id == COLOR_HUE ? hls.h : id == COLOR_SAT ? hls.s : hls.l) = std::min(value, id == COLOR_HUE ? kHlsMax - 1 : kHlsMax);
        state.hls = hls;
        state.current = fromHls(hls);
    }
    // All boxes but the typed one are refreshed. Rewriting that one would disturb the caret, so a
    // typed 999 stays on show while the colour uses 255.
    state.updating = true;
    const std::pair<int, int> others[] = {{COLOR_HUE, state.hls.h}, {COLOR_SAT, state.hls.s}, {COLOR_LUM, state.hls.l},
                                          {COLOR_RED, red(state.current)}, {COLOR_GREEN, green(state.current)}, {COLOR_BLUE, blue(state.current)}};
    for (auto [other, v] : others)
        if (other != id) SetDlgItemInt(state.dialog, other, static_cast<UINT>(v), FALSE);
    state.updating = false;
    InvalidateRect(state.dialog, nullptr, TRUE);  // the marks move: erase the old ones
}

// Widens the window to uncover controls that the template has already created. Only the width
// changes, because both forms have the same height.
void openFull(ColourDialog& state) {
    state.full = true;
    RECT frame, client;
    GetWindowRect(state.dialog, &frame);
    GetClientRect(state.dialog, &client);
    RECT wide{0, 0, kFullWidth, 0};
    MapDialogRect(state.dialog, &wide);
    // The client area starts at 0, so this difference is the width of the two side borders, which
    // SetWindowPos has to be given as well.
    int border = (frame.right - frame.left) - client.right;
    SetWindowPos(state.dialog, nullptr, 0, 0, wide.right + border, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The dialog has no way back to the compact form, so the button has done its work.
    EnableWindow(GetDlgItem(state.dialog, COLOR_MIX), FALSE);
    InvalidateRect(state.dialog, nullptr, TRUE);
}

void click(ColourDialog& state, POINT p) {
    RECT basic = pixels(state.dialog, kBasicArea), custom = pixels(state.dialog, kCustomArea);
    for (int i = 0; i < 48; ++i) {
        RECT r = cell(basic, 8, 6, i);
        if (PtInRect(&r, p)) return choose(state, kBasic[i]);
    }
    for (int i = 0; i < 16; ++i) {
        RECT r = cell(custom, 8, 2, i);
        if (PtInRect(&r, p)) {
            // The clicked slot also becomes the one that "Add to Custom Colors" overwrites next,
            // even if the user picks another colour in between.
            state.customSlot = i;
            return choose(state, state.custom[static_cast<size_t>(i)]);
        }
    }
    // In the compact form the field and bar are not on show, so they must not react.
    if (!state.full) return;
    RECT field = pixels(state.dialog, kField), bar = pixels(state.dialog, kLumBar);
    if (PtInRect(&field, p)) {
        // The first pixel column gives hue 0 and the last 239. The lower bound of 1 avoids a
        // division by zero in a tiny field.
        int h = (p.x - field.left) * (kHlsMax - 1) / std::max<LONG>(1, field.right - field.left - 1);
        int s = kHlsMax - (p.y - field.top) * kHlsMax / std::max<LONG>(1, field.bottom - field.top - 1);
        // The field sets hue and saturation only, and the luminosity is carried over.
        chooseHls(state, {h, state.hls.l, std::clamp(s, 0, kHlsMax)});
    } else if (p.x >= bar.left && p.x < bar.right + 8 && p.y >= bar.top && p.y < bar.bottom) {
        // The area tested above reaches 8 pixels past the bar, so a click on the arrow counts too.
        int l = kHlsMax - (p.y - bar.top) * kHlsMax / std::max<LONG>(1, bar.bottom - bar.top - 1);
        chooseHls(state, {state.hls.h, std::clamp(l, 0, kHlsMax), state.hls.s});
    }
}

// Plays a prepared answer through the dialog's own controls, so it takes the same path as a user's
// input, ending in the IDOK or IDCANCEL branch of dialogProcedure.
void applyAnswer(ColourDialog& state) {
    if (state.answer.cancel) {
        SendMessageW(GetDlgItem(state.dialog, IDCANCEL), BM_CLICK, 0, 0);
        return;
    }
    if (state.answer.setColour) {
        if (!state.full) SendMessageW(GetDlgItem(state.dialog, COLOR_MIX), BM_CLICK, 0, 0);
        // Each call sends EN_CHANGE, and numberChanged replaces that one channel. After the third,
        // current is the requested colour. This needs updating to be false.
        SetDlgItemInt(state.dialog, COLOR_RED, static_cast<UINT>(red(state.answer.colour)), FALSE);
        SetDlgItemInt(state.dialog, COLOR_GREEN, static_cast<UINT>(green(state.answer.colour)), FALSE);
        SetDlgItemInt(state.dialog, COLOR_BLUE, static_cast<UINT>(blue(state.answer.colour)), FALSE);
    }
    SendMessageW(GetDlgItem(state.dialog, IDOK), BM_CLICK, 0, 0);
}

void initialise(ColourDialog& state, HWND dialog) {
    state.dialog = dialog;
    // Comes before the boxes are touched, because their notifications return to dialogProcedure,
    // which finds the state through this pointer.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    // Three digits are enough for 240 and 255. The loop needs the six ids to be consecutive.
    for (int id = COLOR_HUE; id <= COLOR_BLUE; ++id) SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
    // The mask drops the top byte, which is no part of the colour and would stop it matching a
    // swatch. Without CC_RGBINIT the dialog starts at black.
    choose(state, (state.cc->Flags & CC_RGBINIT) ? state.cc->rgbResult & 0xFFFFFF : 0);
    if (state.cc->Flags & CC_FULLOPEN) openFull(state);
    else {
        state.full = true;  // opened full by the template; shrink to the swatches
        RECT frame, client;
        GetWindowRect(dialog, &frame);
        GetClientRect(dialog, &client);
        RECT narrow{0, 0, kCompactWidth, 0};
        MapDialogRect(dialog, &narrow);
        int border = (frame.right - frame.left) - client.right;
        SetWindowPos(dialog, nullptr, 0, 0, narrow.right + border, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        state.full = false;
        if (state.cc->Flags & CC_PREVENTFULLOPEN) EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
    }
    // Posted rather than sent, so the answer is applied from the message loop, after
    // initialisation has finished.
    if (takeCommonDialogAnswer(state.answer)) PostMessageW(dialog, kApplyAnswer, 0, 0);
}

INT_PTR dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The pointer is the one run passed to DialogBoxIndirectParamW.
        initialise(*reinterpret_cast<ColourDialog*>(lParam), dialog);
        return TRUE;
    }
    auto* state = reinterpret_cast<ColourDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Windows sends some messages before WM_INITDIALOG, when no state is attached yet.
    if (!state) return FALSE;
    switch (message) {
        case kApplyAnswer: applyAnswer(*state); return TRUE;
        case WM_PAINT: paint(*state); return TRUE;
        case WM_LBUTTONDOWN:
            // The coordinates are signed 16-bit values; without the casts a negative one would
            // become a large positive one.
            click(*state, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return TRUE;
        case WM_COMMAND: break;
        default: return FALSE;
    }
    WORD id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDOK:
            // The caller's structure is filled in here and nowhere else, so cancelling also
            // discards any custom colours that were added.
            state->cc->rgbResult = state->current;
            std::copy(state->custom.begin(), state->custom.end(), state->cc->lpCustColors);
            state->accepted = true;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case pshHelp: sendHelpMessage(state->cc->hwndOwner, dialog, reinterpret_cast<LPARAM>(state->cc)); return TRUE;
        case COLOR_MIX: openFull(*state); return TRUE;
        case COLOR_ADD:
            state->custom[static_cast<size_t>(state->customSlot)] = state->current;
            // The next addition goes to the following slot, and after slot 15 it starts again at
            // 0, replacing what is there.
            state->customSlot = (state->customSlot + 1) % 16;
            InvalidateRect(dialog, nullptr, TRUE);
            return TRUE;
        default:
            if (id >= COLOR_HUE && id <= COLOR_BLUE && code == EN_CHANGE) numberChanged(*state, id);
            return FALSE;
    }
}

// Always describes the full dialog; initialise narrows it where needed. The order matters: it is
// the tab order, and a label's access key moves the focus to the control after it, so each label
// stands just before its box.
std::vector<BYTE> layout(const CHOOSECOLORW& cc) {
    constexpr DWORD number = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    std::vector<LayoutItem> items = {
        {SS_LEFT, 4, 4, 140, 9, kLabel, u"Static", dx::interfaceText(u"&Basic colors:")},
        {SS_LEFT, 4, 106, 140, 9, kLabel, u"Static", dx::interfaceText(u"&Custom colors:")},
        {WS_TABSTOP, 4, 150, 140, 14, COLOR_MIX, u"Button", dx::interfaceText(u"&Define Custom Colors >>")},
        {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 168, 44, 14, IDOK, u"Button", dx::interfaceText(u"OK")},
        {WS_TABSTOP, 52, 168, 44, 14, IDCANCEL, u"Button", dx::interfaceText(u"Cancel")},
        {SS_LEFT, 152, 152, 44, 9, kLabel, u"Static", dx::interfaceText(u"Color|Solid")},
        {SS_LEFT, 200, 126, 20, 9, kLabel, u"Static", dx::interfaceText(u"Hu&e:")},
        {number | WS_GROUP, 222, 124, 18, 12, COLOR_HUE, u"Edit", u""},
        {SS_LEFT, 200, 140, 20, 9, kLabel, u"Static", dx::interfaceText(u"&Sat:")},
        {number, 222, 138, 18, 12, COLOR_SAT, u"Edit", u""},
        {SS_LEFT, 200, 154, 20, 9, kLabel, u"Static", dx::interfaceText(u"&Lum:")},
        {number, 222, 152, 18, 12, COLOR_LUM, u"Edit", u""},
        {SS_LEFT, 246, 126, 26, 9, kLabel, u"Static", dx::interfaceText(u"&Red:")},
        {number, 274, 124, 18, 12, COLOR_RED, u"Edit", u""},
        {SS_LEFT, 246, 140, 26, 9, kLabel, u"Static", dx::interfaceText(u"&Green:")},
        {number, 274, 138, 18, 12, COLOR_GREEN, u"Edit", u""},
        {SS_LEFT, 246, 154, 26, 9, kLabel, u"Static", dx::interfaceText(u"Bl&ue:")},
        {number, 274, 152, 18, 12, COLOR_BLUE, u"Edit", u""},
        {WS_TABSTOP, 152, 168, 140, 14, COLOR_ADD, u"Button", dx::interfaceText(u"&Add to Custom Colors")},
    };
    // Help takes the free space right of Cancel, which ends at 96, and stays inside the compact
    // width of 152.
    if (cc.Flags & CC_SHOWHELP) items.push_back({WS_TABSTOP, 100, 168, 44, 14, pshHelp, u"Button", dx::interfaceText(u"&Help")});
    return dialogTemplate(kFullWidth, 186, dx::interfaceText(u"Color"), items);
}

bool validStructSize(DWORD size) { return size == sizeof(CHOOSECOLORW) || size == 36; }  // 36: the 32-bit layout

BOOL run(LPCHOOSECOLORW cc) {
    // Clears an earlier error, so a FALSE with no extended error means the user cancelled.
    setExtendedError(0);
    if (!cc || !validStructSize(cc->lStructSize)) {
        setExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // Sixteen colours are read from this array and written back on OK, so it is required even if
    // the caller ignores them.
    if (!cc->lpCustColors) {
        setExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    ColourDialog state;
    state.cc = cc;
    // The dialog edits this copy, not the caller's array.
    std::copy_n(cc->lpCustColors, 16, state.custom.begin());
    std::vector<BYTE> bytes = layout(*cc);
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), cc->hwndOwner, dialogProcedure,
                                             reinterpret_cast<LPARAM>(&state));
    // -1 means that the dialog could not be created. Cancelling gives IDCANCEL, and accepted stays
    // false in both cases.
    if (result == -1) setExtendedError(CDERR_DIALOGFAILURE);
    return state.accepted ? TRUE : FALSE;
}

}  // namespace
}  // namespace dx::comdlg

DX_API BOOL ChooseColorW(LPCHOOSECOLORW lpcc) noexcept {
    try {
        return dx::comdlg::run(lpcc);
    } catch (...) {
        // Building the texts and the template allocates memory. An exception must not leave this
        // noexcept function, so any is reported as an allocation failure.
        dx::comdlg::setExtendedError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
}
