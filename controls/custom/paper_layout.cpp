// The paper control's arithmetic, shared by painting, clicks and the
// cursor: the N-up rule, the sheet's place in the client area, and the
// label texts.
#include "controls/paper_control.h"

#include <win/ini.h>
#include <win/strings.h>

#include <algorithm>
#include <utility>

namespace uic {
namespace {

// Cells along the width and along the height. A 0 means that direction is not divided.
struct Counts {
    LONG across, down;
};

// Kind -1 hands the caller's own counts through, and kinds 1 to 6 ignore them. An unknown kind
// gives 0 by 0, which nupRule treats as one cell the size of the sheet.
Counts countsOf(LONG kind, LONG across, LONG down) {
    switch (kind) {
    case -1: return Counts{across, down};
    case 1: return Counts{0, 2};
    case 2: return Counts{2, 2};
    case 3: return Counts{2, 3};
    case 4: return Counts{2, 4};
    case 5: return Counts{3, 3};
    case 6: return Counts{4, 4};
    default: return Counts{0, 0};
    }
}

// Every length of the layout by one factor, so that the largest paper and
// a border fit the client area whichever side limits it. The unsigned
// shifts keep a huge or negative maximum from overflowing; a zero divisor
// gives MulDiv's -1, never a fault.
struct Scale {
    int numerator;
    int divisor;
    // MulDiv multiplies in 64 bits and rounds to the nearest, so the product can't overflow before
    // the division.
    LONG operator()(LONG length) const { return MulDiv(numerator, length, divisor); }
};

Scale scaleOf(const PaperControlData& p, int width, int height) {
    const int dx = static_cast<int>((static_cast<UINT>(p.maxWidth) + 1200u) >> 4);
    const int dy = static_cast<int>((static_cast<UINT>(p.maxHeight) + 1200u) >> 4);
    // Fits by width unless the height that follows from it is too large. For maxima 4800 by 6300,
    // dx is 375 and dy 468; in a client of 220 by 240 the height would be 275, so the scale is
    // 15/468 and a length of 2480 becomes 79. The client side is shifted by 4 as the divisor was,
    // which keeps the ratio.
    if (MulDiv(width, dy, dx) > height) return Scale{height >> 4, dy};
    return Scale{width >> 4, dx};
}

// A scaled length a model's nonsense may make huge or negative, held where
// every coordinate the painting derives from it stays inside an int.
LONGLONG clampLength(LONG length) {
    constexpr LONGLONG kLimit = 1LL << 15;
    return std::clamp<LONGLONG>(length, -kLimit, kLimit);
}

// `at` is the running length and is moved on for the next call. One place is kept for the
// terminator, so text that doesn't fit is cut and the result still ends in 0.
void append(WCHAR* out, int capacity, int& at, LPCWSTR text) {
    for (; *text && at + 1 < capacity; ++text) out[at++] = *text;
    out[at] = 0;
}

void appendNumber(WCHAR* out, int capacity, int& at, LONGLONG value) {
    WCHAR digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest LONGLONG, whose positive
    // counterpart doesn't fit the signed type.
    ULONGLONG v = negative ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
    // Digits come out last first and are reversed below. The body runs at least once, so 0 is
    // written as "0".
    do {
        digits[n++] = static_cast<WCHAR>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) digits[n++] = u'-';
    WCHAR text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = 0;
    append(out, capacity, at, text);
}

// 1 millimetres, anything else inches.
LONG unitsOf(LONG unitsMode, LONG unitKind) {
    // Mode 3 takes the model's unit unless that is 0. Mode 0, or mode 3 without a unit, follows
    // the user's regional setting: iMeasure is 0 for metric and 1 for US, so adding 1 gives 1 for
    // millimetres and 2 for inches.
    if (unitsMode == 3 && unitKind != 0) return unitKind;
    if (unitsMode == 0 || unitsMode == 3) return static_cast<LONG>(GetProfileIntW(u"Intl", u"iMeasure", 0)) + 1;
    return unitsMode;
}

}  // namespace

NupCells nupRule(LONG kind, LONG across, LONG down, LONG width, LONG height, BOOL landscape) noexcept {
    const Counts c = countsOf(kind, across, down);
    NupCells r{c.across, c.down, width, height, width, height, false};
    // Turns the sheet when the counts run against it. Three across and one down on a portrait
    // sheet of 2480 by 3508 gives a sheet of 3508 by 2480, with cells 1169 wide.
    if ((!landscape && r.across > r.down) || (landscape && r.down > r.across)) {
        std::swap(r.width, r.height);
        r.exchanged = !r.exchanged;
    }
    // A zero count leaves the whole length as the cell and avoids a division by zero.
    r.cellWidth = r.across != 0 ? r.width / r.across : r.width;
    r.cellHeight = r.down != 0 ? r.height / r.down : r.height;
    // Turns the sheet when the cells would lie the wrong way. Two-up on portrait 2480 by 3508
    // starts as 0 by 2 with cells of 2480 by 1754, and ends as 2 by 0 on 3508 by 2480 with cells
    // of 1754 by 2480. The flag is toggled, not set, because a second turn undoes the first.
    if ((!landscape && r.cellWidth > r.cellHeight) || (landscape && r.cellHeight > r.cellWidth)) {
        std::swap(r.across, r.down);
        std::swap(r.width, r.height);
        std::swap(r.cellWidth, r.cellHeight);
        r.exchanged = !r.exchanged;
    }
    return r;
}

PaperPicture paperPicture(const PaperControlData& p, RECT client) noexcept {
    PaperPicture r{};
    LONG w = p.paperWidth, h = p.paperHeight;
    LONG cw = p.wholeSheet ? w : p.printableWidth, ch = p.wholeSheet ? h : p.printableHeight;
    if (p.showGrid) {
        const LONG kind = p.nupKind;
        const NupCells cells = nupRule(kind, p.columns, p.rows, w, h, p.landscape);
        w = cells.width;
        h = cells.height;
        cw = cells.cellWidth;
        ch = cells.cellHeight;
        r.columns = cells.across;
        r.rows = cells.down;
        r.exchanged = cells.exchanged;
    }
    const int width = client.right - client.left, height = client.bottom - client.top;
    const Scale scale = scaleOf(p, width, height);
    const LONGLONG sw = clampLength(scale(w)), sh = clampLength(scale(h));
    r.cellWidth = static_cast<LONG>(clampLength(scale(cw)));
    r.cellHeight = static_cast<LONG>(clampLength(scale(ch)));
    // The rulers and their labels are drawn above and to the right of the sheet, so it moves 10
    // left and 8 down to give them room.
    const LONGLONG shiftX = p.rulers ? -10 : 0, shiftY = p.rulers ? 8 : 0;
    // Centres the sheet in 64-bit arithmetic. A sheet of 79 by 112 in a client of 220 by 240 with
    // rulers starts at (60, 72).
    const LONGLONG left = ((width - sw) >> 1) + shiftX, top = ((height - sh) >> 1) + shiftY;
    r.sheet = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + sw),
                   static_cast<LONG>(top + sh)};
    // The drawn margins are symbolic and not to scale: a tenth of the sheet but at least 4 pixels,
    // or 1 pixel for edge-to-edge. A sheet 79 wide gets 7.
    const LONGLONG mx = p.edgeToEdge ? 1 : std::max<LONGLONG>(4, sw / 10);
    const LONGLONG my = p.edgeToEdge ? 1 : std::max<LONGLONG>(4, sh / 10);
    r.margin = RECT{static_cast<LONG>(left + mx), static_cast<LONG>(top + my), static_cast<LONG>(left + sw - mx - 1),
                    static_cast<LONG>(top + sh - my - 1)};
    return r;
}

int paperLabelText(LONG value, LONG resolution, LONG unitsMode, LONG unitKind, LONG edgeToEdge, WCHAR* out,
                   int capacity) noexcept {
    if (out == nullptr || capacity <= 0) return 0;
    // Cleared before the next check, so a caller with a usable buffer gets a terminated string
    // even when nothing is written.
    out[0] = 0;
    // A model without a resolution has no length to write.
    if (resolution <= 0) return 0;
    // Widened first, because value times 254 can exceed a LONG.
    const LONGLONG v = value, res = resolution;
    LONGLONG whole = 0, tenth = 0, hundredth = 0;
    const bool millimetres = unitsOf(unitsMode, unitKind) == 1;
    if (millimetres) {
        // An inch is 25.4 mm, so value * 254 / (resolution * 10) keeps to whole numbers. At 300
        // units per inch, 2390 gives 202 and a tenth of 3, written as 202.3 mm.
        whole = v * 254 / (res * 10);
        tenth = (v * 254 % (res * 10)) / res;
        // Edge-to-edge lengths are rounded to whole millimetres: 2480 at 300 is 209 with a tenth
        // of 9, and so reads 210 mm.
        if (edgeToEdge) {
            if (tenth > 4) ++whole;
            tenth = 0;
        }
    } else {
        // Inches are cut to two decimals, not rounded: 2480 at 300 is 8, then 2, then 6, for 8.26.
        whole = v / res;
        tenth = (v % res) * 10 / res;
        hundredth = ((v % res) * 10 % res) * 10 / res;
    }
    int at = 0;
    appendNumber(out, capacity, at, whole);
    // A zero tenth is still written when a hundredth follows, so 2415 at 300 reads 8.05 and not
    // 8.5. A whole number gets no separator at all.
    if (tenth != 0 || hundredth != 0) {
        WCHAR separator[8] = {};
        GetProfileStringW(u"Intl", u"sDecimal", u".", separator, 8);
        append(out, capacity, at, separator);
        appendNumber(out, capacity, at, tenth);
        if (hundredth != 0) appendNumber(out, capacity, at, hundredth);
    }
    append(out, capacity, at, millimetres ? u" mm" : u"\"");
    return at;
}

}  // namespace uic
