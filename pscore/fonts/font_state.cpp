// The PDEV's font state: its creation with the download table and the
// substitution table, the device-font list and bit arrays, and its release.
#include "fonts/font_state.h"

#include <cstring>

#include "fonts/device_font_record.h"
#include "fonts/font_bits.h"
#include "fonts/font_database.h"
#include "fonts/font_resources.h"
#include <finishing/private_heap.h>
#include "access/settings_by_id.h"
#include "fonts/subst_table.h"
#include <settings/host_object.h>
#include <win/resources.h>

namespace pscore {
namespace {

constexpr DWORD kMaxResourceFonts = 4096;  // ids are tried upwards until one is missing

// The release code tests pointers for null, so a block must start as zeros for a half-built state
// or an unused entry to be freed correctly.
void* zeroedAlloc(SIZE_T bytes) {
    void* block = jfHeapAlloc(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

// The entry is zeroed after its blocks are freed, so freeing the same slot again does nothing. The
// Type 42 state goes through the function set by its maker.
void freeEntry(PdlFontState& fonts, DownloadedFontEntry& entry) {
    if (entry.phg) jfHeapFree(entry.phg);
    pdlBitsFree(entry.pDone);
    if (entry.pCodeOf) jfHeapFree(entry.pCodeOf);
    if (entry.pT42 && fonts.pfnFreeType42) fonts.pfnFreeType42(entry.pT42);
    entry = DownloadedFontEntry{};
}

// Device fonts are collected twice: counted first, then stored.
struct FontList {
    const BYTE** slots;  // null while counting
    DWORD count;
    // Used by both passes: with null slots it only counts, then it stores. The second pass must
    // meet the same records in the same order, as the array has exactly the counted size.
    void add(const BYTE* record) {
        if (slots) slots[count] = record;
        ++count;
    }
};

// Ids must run without a gap: with 1 to 6 and 8 present, 8 is not reached. A resource gives up to
// two records, and the pointers stored lead into the module, which must stay loaded while the list
// is used.
void listResourceFonts(HMODULE module, DWORD mask, FontList& list) {
    if (!module) return;
    for (DWORD id = 1; id <= kMaxResourceFonts; ++id) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kDeviceFontResourceType));
        if (!found) return;
        HGLOBAL loaded = LoadResource(module, found);
        const BYTE* records[2] = {};
        const DWORD listed =
            pdlResourceFontRecords(static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found), mask, records);
        for (DWORD i = 0; i < listed; ++i) list.add(records[i]);
    }
}

BOOL listDatabaseFont(void* context, const BYTE* record, DWORD size) noexcept {
    // A record with a bad offset is skipped; the walk goes on.
    if (pdlDeviceFontRecordValid(record, size)) static_cast<FontList*>(context)->add(record);
    return TRUE;
}

// The resource fonts go first, and the count between the two steps marks where the database fonts
// begin.
void collectFonts(PdlPdev* pdev, DWORD mask, FontList& list, DWORD& resourceFonts) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    listResourceFonts(host ? host->hAuxModule : nullptr, mask, list);
    resourceFonts = list.count;
    pdlWalkFontDatabase(pdev, &list, listDatabaseFont);
}

}  // namespace

BOOL pdlFontStateCreate(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    auto* fonts = static_cast<PdlFontState*>(zeroedAlloc(sizeof(PdlFontState)));
    if (!fonts) return FALSE;
    // Attached before the table is allocated, so the failure path below can hand the PDEV to
    // pdlFontStateFree.
    pdev->pFontState = fonts;
    fonts->pDownloaded = static_cast<DownloadedFontEntry*>(zeroedAlloc(sizeof(DownloadedFontEntry) * kMaxDownloadedFonts));
    if (!fonts->pDownloaded) {
        pdlFontStateFree(pdev);
        return FALSE;
    }
    fonts->cMaxDownloaded = kMaxDownloadedFonts;
    fonts->iNameCounter = 1;
    fonts->pSubstTable = pdlReadSubstTable(pdev->prefix.hPdevPrinter, ds::kFontSubTableRow, &fonts->cchSubstTable);
    if (!fonts->pSubstTable) fonts->pSubstTable = pdlCopyDefaultSubstTable(pdev, &fonts->cchSubstTable);
    return TRUE;
}

LONG pdlEnumDeviceFonts(PdlPdev* pdev, DWORD deviceFontMask) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return -1;
    // Loaded before the two passes, which then walk the same data.
    pdlLoadFontDatabase(pdev);
    FontList counting{nullptr, 0};
    DWORD resourceFonts = 0;
    collectFonts(pdev, deviceFontMask, counting, resourceFonts);
    if (counting.count > 0) {
        fonts->ppDeviceFonts = static_cast<const BYTE**>(zeroedAlloc(sizeof(const BYTE*) * counting.count));
        if (!fonts->ppDeviceFonts) return -1;
        FontList storing{fonts->ppDeviceFonts, 0};
        collectFonts(pdev, deviceFontMask, storing, resourceFonts);
    }
    fonts->cDeviceFonts = counting.count;
    fonts->cResourceFonts = resourceFonts;
    fonts->cDatabaseFonts = counting.count - resourceFonts;
    // A list of no fonts still gets its bit arrays: a null here means a failed allocation, not an
    // empty list.
    fonts->pNeededFonts = pdlBitsCreate(counting.count);
    fonts->pIncludedFonts = pdlBitsCreate(counting.count);
    if (!fonts->pNeededFonts || !fonts->pIncludedFonts) return -1;
    return static_cast<LONG>(counting.count);
}

void pdlForgetDownloadedFonts(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !fonts->pDownloaded) return;
    // Goes over the whole table, not just cDownloaded entries; unused slots are all zeros.
    // iNameCounter is left running.
    for (DWORD i = 0; i < fonts->cMaxDownloaded; ++i) freeEntry(*fonts, fonts->pDownloaded[i]);
    fonts->cDownloaded = 0;
    fonts->cbFontVmUsed = 0;
}

namespace {

// Compares the counts and the bytes of the database. When neither state has a database, the
// pointers are not touched.
bool sameDeviceFonts(const PdlFontState& a, const PdlFontState& b) {
    if (a.cResourceFonts != b.cResourceFonts || a.cDatabaseFonts != b.cDatabaseFonts) return false;
    if (a.cbFontDatabase != b.cbFontDatabase) return false;
    return a.cbFontDatabase == 0 || std::memcmp(a.pFontDatabase, b.pFontDatabase, a.cbFontDatabase) == 0;
}

// Adds the source's bits to those already set. With different counts nothing is copied, since a
// bit number could then mean another font.
void copyBits(BYTE* to, const BYTE* from) {
    DWORD count = pdlBitsCount(to);
    if (count != pdlBitsCount(from)) return;
    for (DWORD i = 0; i < count; ++i) {
        if (pdlBitsTest(from, i)) pdlBitsSet(to, i);
    }
}

}  // namespace

void pdlFontStateTakeOver(PdlPdev* oldPdev, PdlPdev* newPdev) noexcept {
    PdlFontState* from = oldPdev ? oldPdev->pFontState : nullptr;
    PdlFontState* to = newPdev ? newPdev->pFontState : nullptr;
    // The same state on both sides must be refused, or the step that empties the target would free
    // the very fonts being moved.
    if (!from || !to || from == to || !from->pDownloaded || !to->pDownloaded) return;
    if (sameDeviceFonts(*from, *to)) {
        copyBits(to->pNeededFonts, from->pNeededFonts);
        copyBits(to->pIncludedFonts, from->pIncludedFonts);
    }
    pdlForgetDownloadedFonts(newPdev);
    // The entries move with their pointers: the target was emptied first so its blocks are not
    // lost, and the source is zeroed next so that one state alone frees them.
    std::memcpy(to->pDownloaded, from->pDownloaded, sizeof(DownloadedFontEntry) * kMaxDownloadedFonts);
    std::memset(from->pDownloaded, 0, sizeof(DownloadedFontEntry) * kMaxDownloadedFonts);
    to->cDownloaded = from->cDownloaded;
    to->cbFontVmUsed = from->cbFontVmUsed;
    to->iNameCounter = from->iNameCounter;
    // The moved entries may hold Type 42 states, which freeEntry can release only through this
    // function.
    if (!to->pfnFreeType42) to->pfnFreeType42 = from->pfnFreeType42;
    from->cDownloaded = 0;
    from->cbFontVmUsed = 0;
}

void pdlSetFontDownloadDefaults(PdlPdev* pdev) noexcept {
    LONG downloading = settings::fDownloadingFont(pdev);
    if (downloading != 0) settings::set_fUsePrinterFonts(pdev, downloading == 2 ? 0 : 1);
}

// The old contents fit because an existing block is replaced only when n exceeds cbScratch. The
// buffer may move, so pScratch has to be read again after a call.
BOOL pdlGrowScratch(PdlPdev* pdev, DWORD n) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return FALSE;
    if (fonts->pScratch && fonts->cbScratch >= n) return TRUE;
    BYTE* grown = static_cast<BYTE*>(jfHeapAlloc(n ? n : 1));
    if (grown && fonts->pScratch) std::memcpy(grown, fonts->pScratch, fonts->cbScratch);
    if (fonts->pScratch) jfHeapFree(fonts->pScratch);
    fonts->pScratch = grown;
    fonts->cbScratch = grown ? n : 0;
    return grown ? TRUE : FALSE;
}

// The entries are emptied before their table is freed, and the database while the state is still
// attached. Of the device fonts only the array is freed here: its records lie in the module or the
// database copy.
void pdlFontStateFree(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return;
    pdlForgetDownloadedFonts(pdev);
    if (fonts->pDownloaded) jfHeapFree(fonts->pDownloaded);
    if (fonts->ppDeviceFonts) jfHeapFree(fonts->ppDeviceFonts);
    if (fonts->pNameIndex) jfHeapFree(fonts->pNameIndex);
    pdlFreeFontDatabase(pdev);
    if (fonts->pSoftFont) jfHeapFree(fonts->pSoftFont);
    if (fonts->pSubstTable) jfHeapFree(fonts->pSubstTable);
    pdlBitsFree(fonts->pNeededFonts);
    pdlBitsFree(fonts->pIncludedFonts);
    if (fonts->pCharstring) jfHeapFree(fonts->pCharstring);
    if (fonts->pKeptGlyphs && fonts->pfnFreeKeptGlyphs) fonts->pfnFreeKeptGlyphs(fonts->pKeptGlyphs);
    if (fonts->pScratch) jfHeapFree(fonts->pScratch);
    jfHeapFree(fonts);
    pdev->pFontState = nullptr;
}

}  // namespace pscore
