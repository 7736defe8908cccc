// The print-time watermark: at the end of each page of a job the module
// fetches the job's settings from the rendering half by escape and draws
// the chosen watermark on the application's own printer DC, between two
// watermark-mode escapes, leaving the DC's state as it found it.
#include "render/render_entries.h"

#include "render/job_watermark.h"

#include "render/watermark_math.h"
#include "store/watermark_store.h"

#include <pscore/private_escapes.h>
#include <settings/field_layout.h>
#include <settings/setting_access.h>

#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/memory.h>
#include <win/regions.h>
#include <win/strings.h>

#include <cstring>

namespace wm {
namespace {

constexpr int kCreateDcPre = 1;
constexpr int kStartPage = 6;
constexpr int kEndPage = 7;
constexpr LONG kDefaultUnits = 300;

// The watermark-mode escape's three words.
void watermarkMode(HDC dc, LONG mode, LONG pen, LONG rop2) {
    const LONG words[3] = {mode, pen, rop2};
    ExtEscape(dc, pscore::PDLESC_WATERMARKMODE, sizeof words, reinterpret_cast<LPCSTR>(words), 0, nullptr);
}

const ds::ModuleEntry* ownEntry(const ds::HostObject& host) {
    for (const ds::ModuleEntry& entry : ds::hostModules(host)) {
        if (entry.pFuncTable && entry.pFuncTable->iModuleId == kWatermarkModuleId) return &entry;
    }
    return nullptr;
}

bool pageWanted(const JobWatermark& job) {
    if (job.block.iSelected <= 0 || job.page <= 0) return false;
    return job.page == 1 || job.block.fFirstPageOnly == 0;
}

// The printer's page: its printable offset and physical size in device
// pixels. A DC that answers neither gets no watermark.
struct PageGeometry {
    POINT offset{};
    POINT size{};
};

bool pageGeometry(HDC dc, PageGeometry& page) {
    return Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &page.offset) > 0 &&
           Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page.size) > 0 && page.size.x > 0 && page.size.y > 0;
}

// The DC's state the drawing changes, put back by restore().
struct SavedState {
    COLORREF colour = 0;
    UINT align = 0;
    int bkMode = 0;
    int graphicsMode = 0;
    int rop2 = 0;
    int mapMode = 0;
    SIZE windowExt{};
    SIZE viewportExt{};
    POINT windowOrg{};
    POINT viewportOrg{};
};

SavedState saveAndSet(HDC dc, const WatermarkRecord& r, const PageGeometry& page) {
    SavedState s;
    s.colour = SetTextColor(dc, RGB(r.iRed, r.iGreen, r.iBlue));
    s.align = SetTextAlign(dc, 0);
    s.bkMode = SetBkMode(dc, TRANSPARENT);
    s.graphicsMode = SetGraphicsMode(dc, GM_COMPATIBLE);
    s.rop2 = SetROP2(dc, R2_COPYPEN);
    GetWindowExtEx(dc, &s.windowExt);
    GetViewportExtEx(dc, &s.viewportExt);
    s.mapMode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, &s.windowOrg);
    SetViewportOrgEx(dc, 0, 0, &s.viewportOrg);
    // One logical unit is one device pixel, the origin at the printable
    // area's top-left corner.
    const int cx = page.size.x - 2 * page.offset.x, cy = page.size.y - 2 * page.offset.y;
    SetWindowExtEx(dc, cx, cy, nullptr);
    SetViewportExtEx(dc, cx, cy, nullptr);
    return s;
}

void restore(HDC dc, const SavedState& s) {
    SetTextColor(dc, s.colour);
    SetBkMode(dc, s.bkMode);
    // The mode first: extents count only in the mode that has them.
    SetMapMode(dc, s.mapMode);
    SetGraphicsMode(dc, s.graphicsMode);
    SetTextAlign(dc, s.align);
    SetWindowExtEx(dc, s.windowExt.cx, s.windowExt.cy, nullptr);
    SetViewportExtEx(dc, s.viewportExt.cx, s.viewportExt.cy, nullptr);
    SetWindowOrgEx(dc, s.windowOrg.x, s.windowOrg.y, nullptr);
    SetViewportOrgEx(dc, s.viewportOrg.x, s.viewportOrg.y, nullptr);
    SetROP2(dc, s.rop2);
}

// The record's angle as a LOGFONT takes it: above 900 it turns clockwise.
LONG signedAngle(LONG tenths) { return tenths > 900 ? tenths - 3600 : tenths; }

void fillFont(LOGFONTW& lf, HDC dc, const WatermarkRecord& r) {
    int n = 0;
    // At most 31 characters: a LOGFONT's face with its terminator.
    while (n < kFaceChars && r.szFace[n] != 0) {
        lf.lfFaceName[n] = r.szFace[n];
        ++n;
    }
    lf.lfFaceName[n] = 0;
    lf.lfWeight = r.iWeight;
    lf.lfItalic = static_cast<BYTE>(r.fItalic & 0xff);
    lf.lfCharSet = static_cast<BYTE>(r.iCharSet & 0xff);
    lf.lfHeight = -MulDiv(r.iSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWidth = 0;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfEscapement = lf.lfOrientation = signedAngle(r.iAngle);
}

// (hw - dx, hh - dy) leads from the text's top-left reference point to its
// centre after the turn. The sines of whole degrees are folded as the
// renderer folds them, so an angle of any quadrant reads inside the table.
POINT turnOffset(LONG hw, LONG hh, LONG angle) {
    const LONG d = angle / 10;
    const LONG e = d < 0 ? -d : d;
    const LONGLONG s = wmSinTenths(e * 10), c = wmCosTenths(e * 10);
    LONGLONG dx = 0, dy = 0;
    if (d >= 0) {
        dx = hw - (hw * c + hh * s) / 10000;
        dy = hh + (hw * s - hh * c) / 10000;
    } else {
        dx = hw - (hw * c - hh * s) / 10000;
        dy = hh + (-hw * s - hh * c) / 10000;
    }
    return {static_cast<LONG>(dx), static_cast<LONG>(dy)};
}

int textLength(const WatermarkRecord& r) {
    int n = 0;
    while (n < kTextChars && r.szText[n] != 0) ++n;
    return n;
}

// The text at its place, clipped to the physical page; the caller's clip
// region (or its absence) is put back as it was.
void drawText(HDC dc, const WatermarkRecord& r, POINT at, const PageGeometry& page) {
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = saved && GetClipRgn(dc, saved) == 1;
    if (HRGN whole = CreateRectRgn(0, 0, page.size.x, page.size.y)) {
        SelectClipRgn(dc, whole);
        DeleteObject(whole);
    }
    ExtTextOutW(dc, at.x, at.y, 0, nullptr, r.szText, static_cast<UINT>(textLength(r)), nullptr);
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    if (saved) DeleteObject(saved);
}

LONG unitsPerInch(const ds::HostObject& host) {
    const LONG units = host.pModelRecord ? host.pModelRecord->iUnitsPerInch : 0;
    return units > 0 ? units : kDefaultUnits;
}

// Steps 6 to 16 with the font selected: place, escapes, text.
void drawPlaced(HDC dc, const ds::HostObject& host, const WatermarkRecord& r, const WatermarkBlock& block,
                const PageGeometry& page, LONG angle) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE extent{};
    GetTextExtentPoint32W(dc, r.szText, textLength(r), &extent);
    const LONG hw = extent.cx / 2, hh = extent.cy / 2 - tm.tmExternalLeading;
    const POINT d = turnOffset(hw, hh, angle);
    const LONG cxh = page.size.x / 2, cyh = page.size.y / 2;
    const LONG units = unitsPerInch(host);
    const LONG x = MulDiv(r.x, GetDeviceCaps(dc, LOGPIXELSX), units) / 100;
    const LONG y = MulDiv(r.y, GetDeviceCaps(dc, LOGPIXELSY), units) / 100;
    const LONG pen = r.iSize / 12 > 0 ? r.iSize / 12 : 1;
    watermarkMode(dc, 10, block.fOutline != 0 ? pen : 0, block.fTransparent != 0 ? R2_MASKPEN : R2_COPYPEN);
    if (x >= -cxh && x <= cxh && y >= -cyh && y <= cyh) {
        const POINT at{x + cxh + d.x - hw - page.offset.x, y + cyh + d.y - hh - page.offset.y};
        drawText(dc, r, at, page);
    }
    watermarkMode(dc, 0, 0, 0);
}

void endOfPage(const ds::HostObject& host, HDC dc, const BYTE* copy, DWORD size, const ds::ModuleEntry& entry) {
    JobWatermark job;
    if (!wmReadJobWatermark(copy, size, entry.iDevmodeOffset, job) || !pageWanted(job)) return;
    WatermarkRecord record{};
    if (!wmReadPrintItem(static_cast<UINT>(job.block.iSelected), record, &host) || record.szText[0] == 0) return;
    HLOCAL memory = LocalAlloc(LHND, sizeof(LOGFONTW));
    if (!memory) return;
    auto* lf = static_cast<LOGFONTW*>(LocalLock(memory));
    PageGeometry page;
    if (lf && pageGeometry(dc, page)) {
        fillFont(*lf, dc, record);
        const SavedState saved = saveAndSet(dc, record, page);
        HFONT font = CreateFontIndirectW(lf);
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        if (font) drawPlaced(dc, host, record, job.block, page, lf->lfEscapement);
        if (oldFont) SelectObject(dc, oldFont);
        restore(dc, saved);
        if (font) DeleteObject(font);
    }
    if (lf) LocalUnlock(memory);
    LocalFree(memory);
}

// Steps 3 to 5 of a page event: the job's settings in a zeroed block of
// the size the rendering half answers, the drawing at the end of a page.
void pageEvent(const ds::HostObject* host, HDC dc, int event) {
    const int size = ExtEscape(dc, pscore::PDLESC_GETSETTINGSSIZE, 0, nullptr, 0, nullptr);
    if (size <= 0) return;
    HGLOBAL block = GlobalAlloc(GPTR, static_cast<SIZE_T>(size));
    if (!block) return;
    auto* copy = static_cast<BYTE*>(GlobalLock(block));
    if (copy) {
        ExtEscape(dc, pscore::PDLESC_GETSETTINGS, 0, nullptr, size, reinterpret_cast<LPSTR>(copy));
        const ds::ModuleEntry* entry = host ? ownEntry(*host) : nullptr;
        if (event == kEndPage && entry) endOfPage(*host, dc, copy, static_cast<DWORD>(size), *entry);
        GlobalUnlock(block);
    }
    GlobalFree(block);
}

}  // namespace

int wmDocumentEvent(const ds::HostObject* host, HANDLE, HDC dc, int event, ULONG, PVOID, ULONG, PVOID) noexcept {
    const int code = event & 0xffff;
    if (code == kCreateDcPre) return 1;
    if (code != kStartPage && code != kEndPage) return 0;
    pageEvent(host, dc, code);
    return 1;
}

}  // namespace wm
