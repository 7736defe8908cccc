// The renderer's table slots: the watermark a job's settings choose, on the
// page the filter lets through (slot 0), and a caller's drawing record in a
// rectangle (slot 3).
#include "render/render_entries.h"

#include "params/model_params.h"
#include "render/layout_from_record.h"
#include "render/text_drawing.h"
#include "store/watermark_store.h"

#include <win/gdi_drawing.h>

#include <cstring>

namespace wm {
namespace {

constexpr INT kIdPhysicalPageNumber = 3109;

// The module's own entry in the HostObject, found by its id.
const ds::ModuleEntry* ownEntry(const ds::HostObject& host) {
    // Skips entries without a function table, which have no id to compare.
    for (const ds::ModuleEntry& entry : ds::hostModules(host)) {
        if (entry.pFuncTable && entry.pFuncTable->iModuleId == kWatermarkModuleId) return &entry;
    }
    return nullptr;
}

// The block in the buffer's DEVMODE part, when it lies there whole.
bool readBlock(const ds::HostObject& host, const ds::ModuleEntry& entry, const BYTE* settings, WatermarkBlock& block) {
    // The offset is compared first so that the subtraction can't go below zero. The block must end
    // at or before the printer block, where the DEVMODE part stops.
    if (!settings || entry.iDevmodeOffset > host.iPrinterBlockOffset ||
        host.iPrinterBlockOffset - entry.iDevmodeOffset < sizeof block)
        return false;
    std::memcpy(&block, settings + entry.iDevmodeOffset, sizeof block);
    return true;
}

// A page record with a non-zero kind decides the number; otherwise the setting does. With neither,
// the answer is 0, which is not page 1, so a first-page-only watermark stays undrawn.
LONG pageNumber(const ds::HostObject& host, BYTE* settings, const WatermarkPageInfo* page) {
    if (page && page->iKind != 0) return page->iPageNumber;
    const DWORD code = host.pfnGetSettingCode ? host.pfnGetSettingCode(kIdPhysicalPageNumber) : 0;
    return code ? ds::hostView(host, settings).read32(code) : 0;
}

LONG magnitude(LONG v) { return v < 0 ? -v : v; }

}  // namespace

// Answers 1 on every path, drawn or not, so the caller can't tell a skipped watermark from a drawn
// one. A selection of 0 or less means no watermark, and the check also keeps the cast to UINT
// below from wrapping.
LONG wmDrawSettingsWatermark(const ds::HostObject* host, HDC dc, BYTE* settings, const WatermarkPageInfo* page) noexcept {
    const ds::ModuleEntry* entry = host ? ownEntry(*host) : nullptr;
    WatermarkBlock block{};
    if (!entry || !host->pModelRecord || !readBlock(*host, *entry, settings, block) || block.iSelected <= 0) return 1;
    WatermarkRecord record{};
    if (!wmReadPrintItem(static_cast<UINT>(block.iSelected), record, host)) return 1;
    WatermarkLayout layout{};
    wmLayoutFromRecord(dc, settings, record, layout, block, host);
    const bool firstPageOnly = wmGetFirstPageOnly(host, settings, block.fFirstPageOnly) == 1;
    if (firstPageOnly && pageNumber(*host, settings, page) != 1) return 1;
    SIZE window{};
    if (!GetWindowExtEx(dc, &window)) return 1;
    // Window extents may be negative, depending on the mapping mode, so only their size counts. An
    // extent of -4960 gives 4959.
    wmDrawRecord(dc, magnitude(window.cx) - 1, magnitude(window.cy) - 1, host->pModelRecord->iUnitsPerInch,
                 GetDeviceCaps(dc, LOGPIXELSY), layout, 1, page, wmGetPageMethod(host, settings));
    return 1;
}

// The caller supplies the method, the rectangle and the resolution instead of the settings.
// `device` needs at least two elements, as the second takes the place of LOGPIXELSY in the call
// above.
LONG wmDrawRecordSlot(HDC dc, LONG method, const LONG* device, const RECT* rect, const WatermarkLayout* layout,
                      const WatermarkPageInfo* page) noexcept {
    if (!layout || !device || !rect) return 0;
    // The drawing gets its own copy, so the caller's const layout can't change.
    WatermarkLayout copy = *layout;
    wmDrawRecord(dc, rect->right - rect->left, rect->bottom - rect->top, copy.iUnitsPerInch, device[1], copy, page ? 1 : 0,
                 page, method);
    return 1;
}

}  // namespace wm
