// The picture data of types 26 and 27: the bitmap strip the header entry
// names, the text metrics of the page's font and the line heights they give,
// and the background brush the colour style asks for.
#include "lists/list_lines.h"

#include "controls/module_frame.h"

#include <win/bitmaps.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/memory.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <algorithm>

namespace uic {
namespace {

// Builds, hands out and frees the data a picture list is drawn with. The data hangs on the control
// as a window property: preparePictures reads the header text of entry 0, loads the strip,
// measures the texts, sets the line heights and stores the pointer as its last step. Until then
// pictureData gives null, and freePictures and pictureListColour do nothing. The data owns the
// strip and the brush, so callers must not delete the brush pictureListColour returns.
constexpr WCHAR kAverageSample[] = u"My^@";
constexpr int kAverageSampleLength = 4;
constexpr int kHeaderFields = 6;

LPCWSTR propertyName() { return reinterpret_cast<LPCWSTR>(kPictureListProperty); }

struct Header {
    DWORD fields[kHeaderFields] = {};
    int read = 0;  // fields present
};

// Six numbers, the first five each ended by ",", the last by ";" or the end.
Header readHeader(LPCWSTR text) {
    Header h;
    LPCWSTR at = text;
    // A text that ends early leaves the later fields at 0 and read below 6, which is how
    // preparePictures tells a short header.
    while (at && *at && h.read < kHeaderFields) {
        h.fields[h.read] = parseNumber(&at, h.read < kHeaderFields - 1 ? u',' : u';');
        ++h.read;
    }
    return h;
}

struct Metrics {
    INT textHeight = 0;
    INT averageWidth = 0;
};

Metrics measureTexts(HWND page, HWND control, const ItemDescription* item, PageData* d) {
    Metrics m;
    HDC dc = GetDC(control);
    if (dc == nullptr) return m;
    // A fresh DC holds the system font, so the page's font must be selected or the heights would
    // not fit the drawn text.
    auto font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const auto* entries = static_cast<const EntryPair*>(item->entries);
    bool lastMeasured = false;
    // Entry 0 is the header, not a line, so measuring starts at 1.
    for (DWORD e = 1; e < item->entryCount; ++e) {
        LPCWSTR text =
            lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entries[e].value), 0);
        // The index in front of the text is not shown and must not count as text.
        if (text) takePictureIndex(&text);
        SIZE size{};
        lastMeasured = text && GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        if (lastMeasured) m.textHeight = std::max<INT>(m.textHeight, size.cy);
    }
    SIZE sample{};
    GetTextExtentPoint32W(dc, kAverageSample, kAverageSampleLength, &sample);
    // Whole pixels: a sample 30 wide gives an average of 7.
    m.averageWidth = sample.cx / kAverageSampleLength;
    // The flag tells of the last entry alone. If no text could be measured, the last one failed
    // too, so the sample's height keeps textHeight from staying 0.
    if (item->entryCount < 2 || !lastMeasured) m.textHeight = std::max<INT>(m.textHeight, sample.cy);
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    return m;
}

}  // namespace

PictureListData* pictureData(HWND control) noexcept {
    return control ? static_cast<PictureListData*>(GetPropW(control, propertyName())) : nullptr;
}

void preparePictures(HWND page, HWND control, const ItemDescription* item, PageData* d) noexcept {
    // Data that is already there ends the call, so calling this again loads no second strip.
    if (pictureData(control) != nullptr || item->entries == nullptr || item->entryCount < 2) return;
    const auto* entries = static_cast<const EntryPair*>(item->entries);
    const Header h = readHeader(loadSheetText(d, d->moduleInstance, static_cast<UINT>(entries[0].value), 0));
    // A header with a field missing, or without bitmap or cell width, draws no picture.
    if (h.read < kHeaderFields - 1 || h.fields[0] == 0 || h.fields[1] == 0) return;
    HBITMAP strip = LoadBitmapW(d->moduleInstance, MAKEINTRESOURCEW(h.fields[0] & 0xFFFF));
    if (strip == nullptr) return;
    // LPTR clears the block; freePictures must release it with LocalFree.
    auto* p = static_cast<PictureListData*>(LocalAlloc(LPTR, sizeof(PictureListData)));
    if (p == nullptr) {
        // Nothing owns the strip yet, so it has to be deleted here.
        DeleteObject(strip);
        return;
    }
    BITMAP bm{};
    GetObjectW(strip, sizeof bm, &bm);
    p->stripWidth = bm.bmWidth;
    p->stripHeight = bm.bmHeight;
    p->cellWidth = static_cast<INT>(h.fields[1]);
    // The third field packs two values: 18 (0x12) gives layout 2 and colour style 16.
    p->layout = static_cast<INT>(h.fields[2] & 0x0F);
    p->colourStyle = static_cast<INT>(h.fields[2] & 0xF0);
    p->charCount = static_cast<INT>(h.fields[4]);
    p->perLineTips = h.fields[5] != 0 ? 1 : 0;
    p->strip = strip;
    p->background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    const Metrics m = measureTexts(page, control, item, d);
    p->textHeight = m.textHeight;

    const bool listBox = listKind(item->typeId).listBox;
    const bool legacy = Module().versionQuery != 1;
    const INT margin = legacy ? 8 : 4;
    const INT pad = legacy ? 14 : 10;
    const INT textWidth = m.averageWidth * p->charCount;
    const INT textBlock = p->textHeight * static_cast<INT>(h.fields[3]);
    const INT beside = std::max(p->stripHeight, textBlock + 2) + margin;
    const INT under = p->stripHeight + textBlock + pad;
    INT height = beside;
    if (p->layout <= 1) {
        height = under;
        if (listBox) {
            // Layout 1 reserves the height of a scroll bar in each line; drawPictureLine leaves
            // that part unpainted.
            if (p->layout == 1) height += GetSystemMetrics(SM_CYHSCROLL);
            SendMessageW(control, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(p->cellWidth, margin + textWidth)),
                         0);
        }
    }
    const LPARAM lineHeight = height & 0xFFFF;
    if (listBox) {
        SendMessageW(control, LB_SETITEMHEIGHT, 0, lineHeight);
    } else {
        SendMessageW(control, CB_SETITEMHEIGHT, 0, lineHeight);
        // Index 0 sets the dropped-down lines and -1 the selection field, so a line has the same
        // room in both.
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), lineHeight);
    }
    SetPropW(control, propertyName(), p);
}

void freePictures(HWND control) noexcept {
    PictureListData* p = pictureData(control);
    if (p == nullptr) return;
    if (p->strip) DeleteObject(p->strip);
    if (p->background) DeleteObject(p->background);
    // The property goes before the block is freed, so pictureData cannot return a dangling
    // pointer.
    RemovePropW(control, propertyName());
    LocalFree(p);
}

HBRUSH pictureListColour(const ItemDescription* item, HWND control, UINT message) noexcept {
    PictureListData* p = pictureData(control);
    if (p == nullptr) return nullptr;
    // Style 16 gives the button face for all three messages, style 32 only for the static message
    // of a type 27 list under version query 1.
    const bool face =
        ((message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) && p->colourStyle == 16) ||
        (message == WM_CTLCOLORSTATIC &&
         (p->colourStyle == 16 || (p->colourStyle == 32 && item->typeId == 27 && Module().versionQuery == 1)));
    const COLORREF wanted = GetSysColor(face ? COLOR_BTNFACE : COLOR_WINDOW);
    LOGBRUSH now{};
    // The brush is kept between messages and rebuilt only when its colour differs, as after a
    // change of system colours or when another message wants the other colour.
    if (p->background == nullptr || GetObjectW(p->background, sizeof now, &now) == 0 || now.lbColor != wanted) {
        if (p->background) DeleteObject(p->background);
        p->background = CreateSolidBrush(wanted);
    }
    return p->background;
}

}  // namespace uic
