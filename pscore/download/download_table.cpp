// The table of downloaded fonts: entries found and made, the printer memory
// they are estimated to take, and the flush when the budget is spent.
#include <cstring>

#include "download/download_parts.h"
#include "download/type42_font.h"
#include "fonts/font_bits.h"
#include "output/ps_formatter.h"
#include <finishing/private_heap.h>

namespace pscore {
namespace {

void* zeroedAlloc(SIZE_T bytes) {
    void* block = jfHeapAlloc(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

// Resetting the whole entry after the frees leaves no stale pointers in the slot, which the table
// hands out again.
void freeParts(DownloadedFontEntry& entry) {
    if (entry.phg) jfHeapFree(entry.phg);
    pdlBitsFree(entry.pDone);
    if (entry.pCodeOf) jfHeapFree(entry.pCodeOf);
    pdlFreeType42(entry.pT42);
    entry = DownloadedFontEntry{};
}

}  // namespace

DownloadedFontEntry* pdlFindDownloadedFont(PdlPdev* pdev, FONTOBJ* fo, BOOL outline) noexcept {
    PdlFontState* fonts = pdev && fo ? pdev->pFontState : nullptr;
    if (!fonts || !fonts->pDownloaded) return nullptr;
    const DWORD simulations = fo->flFontType & kFontSimulations;
    for (DWORD i = 0; i < fonts->cDownloaded; ++i) {
        DownloadedFontEntry& entry = fonts->pDownloaded[i];
        // Skips entries of the other sort: with outline set, a bitmap entry gives true == true and
        // is passed over.
        if (((entry.flKind & kFontBitmap) != 0) == (outline != FALSE)) continue;
        if (entry.iUniq == fo->iUniq) return &entry;
        // Outline entries are shared by all sizes of one font file if the simulations agree, so a
        // simulated bold face gets its own entry. Bitmap entries match on iUniq alone, as their
        // glyphs belong to one realisation.
        if (outline && entry.iTTUniq == static_cast<DWORD>(fo->iTTUniq) && (entry.flKind & kFontSimulations) == simulations) {
            return &entry;
        }
    }
    return nullptr;
}

// The table and the included-font set are emptied even when the write fails; the result reports
// only the write.
BOOL pdlFlushDownloadedFonts(PdlPdev* pdev) noexcept {
    const bool written = pdlFormat(pdev, "flushfonts\n") >= 0;
    pdlForgetDownloadedFonts(pdev);
    pdlBitsClear(pdev->pFontState->pIncludedFonts);
    return written;
}

DownloadedFontEntry* pdlReserveFontVm(PdlPdev* pdev, FONTOBJ* fo, DWORD estimate) noexcept {
    PdlFontState* fonts = pdev->pFontState;
    // The budget is taken from the printer memory on first use. If that is not positive it stays
    // 0, and any nonzero estimate then counts as full.
    if (fonts->cbFontVmBudget == 0) fonts->cbFontVmBudget = pdev->iPrinterMemory > 0 ? static_cast<DWORD>(pdev->iPrinterMemory) : 0;
    // The sum is made in 64 bits so that a large estimate cannot wrap round and seem to fit.
    const bool full = fonts->cDownloaded >= fonts->cMaxDownloaded ||
                      static_cast<ULONGLONG>(fonts->cbFontVmUsed) + estimate > fonts->cbFontVmBudget;
    // An empty table is never flushed, so a font larger than the whole budget still gets an entry:
    // with a budget of 1 the first font is made and the second flushes.
    if (fonts->cDownloaded > 0 && full && !pdlFlushDownloadedFonts(pdev)) return nullptr;
    if (fonts->cDownloaded >= fonts->cMaxDownloaded) return nullptr;
    DownloadedFontEntry& entry = fonts->pDownloaded[fonts->cDownloaded++];
    entry = DownloadedFontEntry{};
    fonts->cbFontVmUsed += estimate;
    return &entry;
}

// The estimate must be the one given to pdlReserveFontVm, or the running total drifts.
void pdlDropNewestFont(PdlPdev* pdev, DWORD estimate) noexcept {
    PdlFontState* fonts = pdev->pFontState;
    if (fonts->cDownloaded == 0) return;
    freeParts(fonts->pDownloaded[--fonts->cDownloaded]);
    fonts->cbFontVmUsed = fonts->cbFontVmUsed > estimate ? fonts->cbFontVmUsed - estimate : 0;
}

// On false, the parts already allocated stay in the entry for the caller to free.
bool pdlFillTextEntry(DownloadedFontEntry& entry, FONTOBJ* fo, BOOL outline, LONG emSize) noexcept {
    entry.iUniq = fo->iUniq;
    entry.iTTUniq = static_cast<DWORD>(fo->iTTUniq);
    entry.flKind = (fo->flFontType & kFontSimulations) | (outline ? 0 : kFontBitmap);
    entry.iEmSize = emSize;
    entry.cGlyphs = FONTOBJ_cGetAllGlyphHandles(fo, nullptr);
    entry.fIdentity = TRUE;
    if (entry.cGlyphs > kSubfontGlyphs) {
        entry.pCodeOf = static_cast<WORD*>(jfHeapAlloc(sizeof(WORD) * entry.cGlyphs));
        if (!entry.pCodeOf) return false;
        // Each code becomes 0xFFFF, since 0 is a real code.
        std::memset(entry.pCodeOf, 0xFF, sizeof(WORD) * entry.cGlyphs);
    }
    // At least one element is requested, so null means failure even for a font without glyphs.
    entry.phg = static_cast<DWORD*>(zeroedAlloc(sizeof(DWORD) * (entry.cGlyphs ? entry.cGlyphs : 1)));
    entry.pDone = pdlBitsCreate(entry.cGlyphs);
    if (!entry.phg || !entry.pDone) return false;
    for (DWORD i = 0; i < entry.cGlyphs; ++i) entry.phg[i] = i;
    return true;
}

void pdlFreeEntryParts(DownloadedFontEntry& entry) noexcept { freeParts(entry); }

}  // namespace pscore
