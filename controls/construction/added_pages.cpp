// uiAddPages: the add-on modules' pages, kept with the host until the sheet
// is built. The array grows into a new block before the old one is let go,
// so a failed growth leaves the pages added before whole and tracked.
#include "construction/sheet_build.h"

#include "controls/pool.h"
#include "controls/sheet_services.h"
#include "controls/tracked_handles.h"

#include <win/memory.h>

#include <cstring>

namespace uic {
namespace {

// Pages added in one call share every argument; only the description differs. It is kept by
// address, so the module's PageDescription must live as long as the record.
PageRecord addedRecord(const SheetBuild& b, const PageDescription& page, LONG_PTR keepsNumber, HINSTANCE module,
                       HINSTANCE resources, DLGPROC moduleProc, LPFNPSPCALLBACKW callback, BYTE* settings,
                       BYTE* defaults) {
    PageRecord r{};
    r.description = &page.templateId;
    // Any non-zero value is stored as 1.
    r.keepsNumber = keepsNumber ? 1 : 0;
    r.moduleInstance = module;
    r.resourceInstance = resources;
    r.moduleProc = moduleProc;
    r.callback = callback;
    r.working = settings;
    r.defaults = defaults;
    // uiAddOnPageProc builds the controls first and then forwards messages to moduleProc, which is
    // why the record carries both.
    r.addOnProc = &uiAddOnPageProc;
    r.session = b.session;
    r.services = b.services;
    return r;
}

// The old block's lock and tracked entry go only once the new one holds
// the records.
void dropOldArray(PageRecord* old) {
    // Null on a session's first call, when there is no earlier array.
    if (old == nullptr) return;
    // Only the locked pointer was kept, so the handle is recovered from it.
    HGLOBAL block = GlobalHandle(old);
    if (block == nullptr) return;
    GlobalUnlock(block);
    // Untracked before the free, so the tracking never names a freed block.
    UntrackHandle(kTrackedGlobalMemory, block, 0);
    GlobalFree(block);
}

}  // namespace

// Returned by modifiable reference, so an entry can be replaced, for instance to make an
// allocation fail; uiAddPages allocates through it.
ConstructionAllocators& Allocators() noexcept {
    static ConstructionAllocators allocators{
        [](SIZE_T bytes) noexcept { return PoolAlloc(bytes); },
        [](UINT flags, SIZE_T bytes) noexcept { return GlobalAlloc(flags, bytes); },
        [](UINT flags, SIZE_T bytes) noexcept { return GlobalAlloc(flags, bytes); },
    };
    return allocators;
}

}  // namespace uic

// Returns 1 once the pages are appended and 0 on refusal or failed allocation. A count of zero
// also succeeds and leaves the page count unchanged.
extern "C" LONG uiAddPages(const ds::DriverServicesTable* services, void* session, const uic::AddedPageList* pages,
                           LONG_PTR keepsNumber, HINSTANCE module, HINSTANCE resources, DLGPROC moduleProc,
                           LPFNPSPCALLBACKW callback, BYTE* settings, BYTE* defaults) noexcept {
    using namespace uic;
    if (session == nullptr || pages == nullptr || services == nullptr) return 0;
    if (pages->pageCount > 0 && pages->pages == nullptr) return 0;
    SheetBuild b;
    beginBuild(b, services, session);
    auto* old = static_cast<PageRecord*>(addedPages(&b.probe));
    const LONG oldCount = old ? addedPageCount(&b.probe) : 0;
    // Up to 65536 pages are accepted per call, which bounds the size computed below.
    if (oldCount < 0 || pages->pageCount > 0x10000u) return 0;
    const SIZE_T total = static_cast<SIZE_T>(oldCount) + pages->pageCount;
    // Two old and three new pages need five records; a total of zero still asks for one, since a
    // movable block of zero bytes could not be locked.
    HGLOBAL block = Allocators().addedPages(GMEM_MOVEABLE | GMEM_ZEROINIT, (total ? total : 1) * sizeof(PageRecord));
    auto* records = block ? static_cast<PageRecord*>(GlobalLock(block)) : nullptr;
    if (records == nullptr) {
        // The block is not tracked yet, so freeing it is enough.
        if (block) GlobalFree(block);
        return 0;
    }
    TrackHandle(kTrackedGlobalMemory, block);
    if (oldCount > 0) std::memcpy(records, old, sizeof(PageRecord) * static_cast<SIZE_T>(oldCount));
    for (DWORD i = 0; i < pages->pageCount; ++i)
        records[oldCount + i] = addedRecord(b, pages->pages[i], keepsNumber, module, resources, moduleProc, callback,
                                            settings, defaults);
    // The session gets the new pointer and count before the old block is freed, so it never points
    // at released memory.
    setAddedPages(&b.probe, records);
    setAddedPageCount(&b.probe, static_cast<LONG>(total));
    dropOldArray(old);
    return 1;
}
