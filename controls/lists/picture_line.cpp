// One line of a picture list: the background, the picture cut from the strip
// and the text broken at blanks under or beside it, and the focus rectangle.
#include "lists/list_lines.h"

#include "controls/module_frame.h"

#include <win/bitmaps.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <algorithm>

namespace uic {
namespace {

// Paints one owner-drawn line from the picture data that preparePictures hung on the control.
// drawPictureLine asks the page for the background colour, fills the line, draws the picture and
// passes the text to layOutText, which breaks it into pieces for drawTextLine. LineState carries
// the selection, graying, background and alignment down that path. The focus rectangle comes last,
// and a pure focus change draws nothing else.
enum class Align { centre, left, right };

// What the pieces of one text share; drawPictureLine settles it before layOutText runs.
struct LineState {
    bool selected;
    bool grayed;
    COLORREF background;
    Align align;
};

// The colour behind an unselected line: what the page paints the control in.
COLORREF lineBackground(HWND page, const ItemDescription* item, const DRAWITEMSTRUCT* draw, const PictureListData& p) {
    const bool disabled = (draw->itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(draw->hwndItem);
    UINT message = item->typeId == 27 ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
    // A disabled control of style 32 asks as a static one, the message for which pictureListColour
    // can answer with the button face.
    if (disabled && Module().versionQuery == 1 && p.colourStyle == 32) message = WM_CTLCOLORSTATIC;
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(page, message, reinterpret_cast<WPARAM>(draw->hDC),
                                                       reinterpret_cast<LPARAM>(draw->hwndItem)));
    LOGBRUSH lb{};
    // The brush belongs to whoever answered the message, so only its colour is read and it is not
    // deleted.
    if (brush && GetObjectW(brush, sizeof lb, &lb) != 0) return lb.lbColor;
    return GetSysColor(COLOR_WINDOW);
}

INT widthOf(HDC dc, LPCWSTR text, int count) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, count, &size);
    return size.cx;
}

void drawTextLine(HWND page, HDC dc, const RECT& box, LPCWSTR text, int count, INT top, const LineState& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, count, &size);
    INT x = box.left;
    // In a box from 30 to 156, a text 46 wide starts at 30 + (156 - 46 - 30) / 2 = 70. A text
    // wider than the box starts left of it and is clipped on both sides.
    if (s.align == Align::centre) x = box.left + (box.right - size.cx - box.left) / 2;
    if (s.align == Align::right) x = box.right - size.cx;
    const INT grow = Module().versionQuery == 1 ? 1 : 0;
    RECT line{x, top, x + size.cx + grow, top + size.cy + grow};
    // Keeps the highlight behind the text from running over the picture or the edge of the line.
    IntersectRect(&line, &line, &box);
    const COLORREF fill = s.selected ? GetSysColor(COLOR_HIGHLIGHT) : s.background;
    SetBkColor(dc, fill);
    // An empty text with ETO_OPAQUE fills the rectangle in the background colour without a brush.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    // Version query 1 grays by text colour and clips to the box; other values use the dithered
    // text, which gets no clip box. The page is passed because drawGrayText takes its font from
    // that window.
    if (s.grayed && Module().versionQuery != 1) {
        drawGrayText(page, dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), text, count, x, top);
        return;
    }
    SetTextColor(dc, GetSysColor(s.grayed ? COLOR_GRAYTEXT : s.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ExtTextOutW(dc, x, top, ETO_CLIPPED, &box, text, static_cast<UINT>(count), nullptr);
}

bool isBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// Lines broken at blanks, each narrower than the box; a first word too wide
// stays alone on its line. ";" ends the text.
void layOutText(HWND page, HDC dc, const RECT& box, LPCWSTR text, const LineState& s) {
    int end = 0;
    while (text[end] && text[end] != u';') ++end;
    int at = 0;
    INT top = box.top;
    const INT boxWidth = box.right - box.left;
    while (at < end) {
        while (at < end && isBlank(text[at])) ++at;
        if (at >= end) break;
        int stop = at;
        while (stop < end && !isBlank(text[stop])) ++stop;  // the first word
        // Adds a word at a time while the whole piece, inner blanks included, stays narrower than
        // the box. For "Red square", stop is first 3; if all 10 characters fit it becomes 10,
        // otherwise "Red" is drawn and the next round skips the blank and starts at "square".
        for (int next = stop; next < end;) {
            int wordEnd = next;
            while (wordEnd < end && isBlank(text[wordEnd])) ++wordEnd;
            while (wordEnd < end && !isBlank(text[wordEnd])) ++wordEnd;
            // A piece exactly as wide as the box is broken too.
            if (widthOf(dc, text + at, wordEnd - at) >= boxWidth) break;
            stop = next = wordEnd;
        }
        SIZE size{};
        GetTextExtentPoint32W(dc, text + at, stop - at, &size);
        drawTextLine(page, dc, box, text + at, stop - at, top, s);
        top += size.cy + 1;
        at = stop;
    }
}

}  // namespace

INT drawPictureLine(HWND page, const ItemDescription* item, PageData* d, const DRAWITEMSTRUCT* draw) noexcept {
    PictureListData* found = draw ? pictureData(draw->hwndItem) : nullptr;
    // Windows sends item -1 for a list without lines or a combo box without a selection; there is
    // no line to read then.
    if (found == nullptr || draw->itemID == static_cast<UINT>(-1)) return 0;
    const PictureListData& p = *found;
    const bool listBox = listKind(item->typeId).listBox;
    HDC dc = draw->hDC;
    RECT r = draw->rcItem;
    // Takes off the scroll bar height that preparePictures added for layout 1, and one pixel more.
    if (listBox && p.layout == 1) r.bottom -= GetSystemMetrics(SM_CYHSCROLL) + 1;
    // The page's right-to-left layout is not applied to these lines yet.
    const bool rtl = false;
    const bool mirrored = false;
    const bool rightToLeft = rtl && !mirrored;
    const bool under = p.layout <= 1;
    const bool focusOnly = (draw->itemAction & ODA_FOCUS) != 0;
    if (!focusOnly) {
        const bool selected = (draw->itemState & ODS_SELECTED) != 0;
        const COLORREF back = lineBackground(page, item, draw, p);
        const COLORREF oldText = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const COLORREF oldBack = SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);

        INT x = r.left + (r.right - p.cellWidth - r.left) / 2;
        INT y = r.top + 2;
        if (!under) {
            x = rightToLeft ? r.right - p.cellWidth - 2 : r.left + 2;
            // Only a multi-column list box of type 26 with layout 3 or higher keeps the picture at
            // the top of the line; otherwise it is centred in height.
            const bool centre = !(item->typeId == 26 && p.layout >= 3 &&
                                  (GetWindowLongW(draw->hwndItem, GWL_STYLE) & LBS_MULTICOLUMN) != 0);
            y = centre ? r.top + (r.bottom - p.stripHeight - r.top) / 2 : r.top;
        }
        if (selected) SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The high word of the item data is the picture index: 0x00020002 gives picture 2, which
        // starts at x = 48 for cells 24 wide.
        const INT index = static_cast<INT>(draw->itemData >> 16);
        const INT sourceX = mirrored ? p.stripWidth - p.cellWidth - index * p.cellWidth : index * p.cellWidth;
        // The last argument of 0 makes kTransparentColour the transparent one, not the strip's
        // corner pixel.
        drawMaskedBitmap(dc, p.strip, sourceX, p.cellWidth, p.stripHeight, x, y, 0);

        WCHAR text[kTextBufferLength] = {};
        // The result can be ignored, because a text that is too long leaves the buffer empty and
        // no text is drawn.
        Lines{draw->hwndItem, listBox}.text(static_cast<LONG>(draw->itemID), text);
        RECT box{};
        LineState s{selected, (draw->itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(draw->hwndItem), back,
                    Align::centre};
        if (under) {
            // Measured from the bottom, so the text keeps its place however tall the line is.
            box = RECT{r.left + 4, r.bottom - p.textHeight - 4, r.right - 4, r.bottom - 2};
        } else {
            box.top = r.top + (r.bottom - p.textHeight - r.top) / 2 - 1;
            box.bottom = box.top + p.textHeight;
            box.left = rightToLeft ? r.left + 4 : r.left + p.cellWidth + 6;
            box.right = rightToLeft ? r.right - p.cellWidth - 6 : r.right - 4;
            // Layout 2 keeps the centred alignment set above.
            if (p.layout == 3) s.align = rightToLeft ? Align::right : Align::left;
            if (p.layout == 4) s.align = rightToLeft ? Align::left : Align::right;
        }
        auto font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        layOutText(page, dc, box, text, s);
        if (oldFont) SelectObject(dc, oldFont);
        // The DC is the caller's, so its font and colours are put back.
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
    // DrawFocusRect inverts pixels, so a second call at the same place removes the rectangle. A
    // focus action therefore draws it whatever the state says: once to show it, once to take it
    // away.
    const bool focus = focusOnly || ((draw->itemState & ODS_FOCUS) != 0 && (draw->itemAction & ODA_SELECT) == 0);
    if (focus) {
        RECT f{};
        if (under) {
            // Two pixels outside the text box at the sides and one above and below.
            f = RECT{r.left + 2, r.bottom - p.textHeight - 5, r.right - 2, r.bottom - 1};
        } else {
            f.top = r.top + (r.bottom - p.textHeight - r.top + 2) / 2 - 2;
            f.bottom = f.top + p.textHeight + 2;
            f.left = rightToLeft ? r.left + 2 : r.left + p.cellWidth + 4;
            f.right = rightToLeft ? r.right - p.cellWidth - 4 : r.right - 2;
        }
        DrawFocusRect(dc, &f);
    }
    return 0;
}

}  // namespace uic
