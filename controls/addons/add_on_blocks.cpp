// The AddOnBlocks of add-on pages and dialogs and the entries that read
// them. A block belongs to the module once made: the core keeps no list of
// blocks, so each entry checks that the part it is given lies in a live
// block of the core before it reads the header.
#include "controls/add_on_pages.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"
#include "controls/tooltip.h"

#include <win/memory.h>
#include <win/user.h>

#include <limits>

namespace uic {
namespace {

// Fixed memory has one value for handle and pointer, so addOnBlockOf can ask GlobalSize about the
// block address and GlobalFree can take it as it is. Zeroing gives the module an all-zero part.
void* globalFixed(SIZE_T bytes) noexcept { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }
void* pooled(SIZE_T bytes) noexcept { return PoolAlloc(bytes); }

// The part is the word a module holds; addOnBlockOf takes the same distance off again to get back
// to the header.
BYTE* partOf(AddOnBlockHead* block) { return reinterpret_cast<BYTE*>(block) + kAddOnBlockHeadBytes; }

// A new block of `size` bytes for the module, its header filled with what
// a page and a dialog share.
AddOnBlockHead* newBlock(AddOnWord size, const ds::DriverServicesTable* services, void* session, HWND window,
                         HWND outer, HINSTANCE module, HINSTANCE resources) {
    // A size beyond the DWORD range ends here with no block, and the creating entry answers 0.
    if (size > std::numeric_limits<DWORD>::max()) return nullptr;
    auto* block = static_cast<AddOnBlockHead*>(AddOnAllocation().block(kAddOnBlockHeadBytes + size));
    if (block == nullptr) return nullptr;
    PageData& d = block->header;
    // addOnBlockOf compares both of these values before it accepts a part.
    d.tag = kPageDataTag;
    d.headerSize = sizeof(PageData);
    // languageModule is handed this header below, so session and services are filled in before
    // that call.
    d.session = session;
    d.services = services;
    d.moduleInstance = module;
    // Without a resource instance of its own the module's texts and
    // templates come from the language library.
    d.resourceInstance = resources ? resources : languageModule(&d);
    d.currentWindow = window;
    // The owner is kept so that uiIsAddOnAttached and uiGetAddOnSettings can look the sheet up
    // again later.
    d.owner = outer;
    return block;
}

// The template font, the tooltip and the legacy look: the last steps of
// both creating entries.
AddOnWord finishBlock(AddOnBlockHead* block, HWND window, const ds::HostObject* host) {
    PageData& d = block->header;
    // The font is found through pageItems, so both creating entries set that field before they
    // call here. It is null for a dialog whose link has no description.
    readTemplateFont(&d, descriptionOfWord(static_cast<const LONG*>(d.pageItems)));
    block->hostObject = host;
    CreateTooltip(&d, window);
    uiAttachLegacyLook(window, WM_INITDIALOG, 0);
    return reinterpret_cast<AddOnWord>(partOf(block));
}

// A services word of 0 selects the table of the page record or of the sheet.
const ds::DriverServicesTable* servicesOr(AddOnWord services, const ds::DriverServicesTable* fallback) {
    auto* given = reinterpret_cast<const ds::DriverServicesTable*>(services);
    return given ? given : fallback;
}

PageData* headerOf(AddOnWord part) {
    AddOnBlockHead* block = addOnBlockOf(reinterpret_cast<const void*>(part));
    return block ? &block->header : nullptr;
}

}  // namespace

// The reference lets a caller replace single allocators. A replacement must suit the way the
// memory is given back: links and blocks go to GlobalFree, the start record to PoolFree.
AddOnAllocators& AddOnAllocation() noexcept {
    static AddOnAllocators allocators{&globalFixed, &globalFixed, &pooled};
    return allocators;
}

// Steps back from the part to its block and answers null unless the checks hold. The address test
// keeps the subtraction from wrapping, and the size test comes before the header is read.
AddOnBlockHead* addOnBlockOf(const void* part) noexcept {
    if (part == nullptr) return nullptr;
    const auto at = reinterpret_cast<UINT_PTR>(part);
    if (at < kAddOnBlockHeadBytes) return nullptr;
    auto* block = reinterpret_cast<AddOnBlockHead*>(at - kAddOnBlockHeadBytes);
    // Only a fixed block of global memory starts there: its size is known.
    if (GlobalSize(block) < kAddOnBlockHeadBytes) return nullptr;
    if (block->header.tag != kPageDataTag || block->header.headerSize != sizeof(PageData)) return nullptr;
    return block;
}

}  // namespace uic

using namespace uic;

// A module can call this from its own WM_INITDIALOG, because initPage fills the link before it
// calls the module. The answer is the address of the part, or 0 when there is no complete link or
// no memory.
extern "C" AddOnWord uiCreateAddOnPage(AddOnWord services, AddOnWord page, AddOnWord size, AddOnWord moduleInstance,
                                       AddOnWord resourceInstance) noexcept {
    HWND window = reinterpret_cast<HWND>(page);
    const auto* link =
        window ? static_cast<const AddOnPageLink*>(GetPropW(window, reinterpret_cast<LPCWSTR>(kAddOnPageProperty)))
               : nullptr;
    if (link == nullptr || link->hostObject == nullptr || link->pageRecord == nullptr ||
        link->pageRecord->session == nullptr)
        return 0;
    const PageRecord& record = *link->pageRecord;
    AddOnBlockHead* block =
        newBlock(size, servicesOr(services, record.services), record.session, window, GetParent(window),
                 reinterpret_cast<HINSTANCE>(moduleInstance), reinterpret_cast<HINSTANCE>(resourceInstance));
    if (block == nullptr) return 0;
    // The description is the address of the page's template id, and uiGetAddOnPageDescription
    // hands out that same address.
    block->header.pageItems = record.description;
    block->header.pageRecord = &record;
    return finishBlock(block, window, link->hostObject);
}

// Session, services and host object come from the sheet that owns the dialog; the dialog's link
// only adds the page description. Without a sheet or a link the answer is 0.
extern "C" AddOnWord uiCreateAddOnDialog(AddOnWord services, AddOnWord dialog, AddOnWord size,
                                         AddOnWord moduleInstance, AddOnWord resourceInstance) noexcept {
    HWND window = reinterpret_cast<HWND>(dialog);
    HWND outer = window ? GetParent(window) : nullptr;
    PageData* sheet = outer ? sheetPageData(outer) : nullptr;
    if (sheet == nullptr || sheet->session == nullptr) return 0;
    const auto* link = static_cast<const AddOnDialogLink*>(GetPropW(window, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty)));
    if (link == nullptr) return 0;
    AddOnBlockHead* block = newBlock(size, servicesOr(services, sheet->services), sheet->session, window, outer,
                                     reinterpret_cast<HINSTANCE>(moduleInstance),
                                     reinterpret_cast<HINSTANCE>(resourceInstance));
    if (block == nullptr) return 0;
    block->header.pageItems = link->pageDescription ? &link->pageDescription->templateId : nullptr;
    return finishBlock(block, window, hostObject(sheet));
}

// The tooltip may have gone with the sheet already, hence the IsWindow test. Its handle lies in
// the block, so the block is freed last.
extern "C" AddOnWord uiDestroyAddOn(AddOnWord part) noexcept {
    AddOnBlockHead* block = addOnBlockOf(reinterpret_cast<const void*>(part));
    if (block == nullptr) return 0;
    if (block->header.tooltip && IsWindow(block->header.tooltip)) DestroyWindow(block->header.tooltip);
    GlobalFree(block);
    return 0;
}

extern "C" AddOnWord uiGetAddOnSession(AddOnWord part) noexcept {
    PageData* d = headerOf(part);
    return d ? reinterpret_cast<AddOnWord>(d->session) : 0;
}

// The sheet is looked up at each call, since a block can outlive it and still hold the old owner
// handle.
extern "C" AddOnWord uiIsAddOnAttached(AddOnWord part) noexcept {
    PageData* d = headerOf(part);
    return d && d->owner && sheetPageData(d->owner) ? 1 : 0;
}

// The block has no settings of its own; this is the current copy in the sheet's PageData.
extern "C" AddOnWord uiGetAddOnSettings(AddOnWord part) noexcept {
    PageData* d = headerOf(part);
    PageData* sheet = d && d->owner ? sheetPageData(d->owner) : nullptr;
    return sheet ? reinterpret_cast<AddOnWord>(currentCopy(sheet)) : 0;
}

extern "C" AddOnWord uiHideAddOn(AddOnWord part) noexcept {
    if (PageData* d = headerOf(part)) HideTooltip(d->tooltip);
    return 0;
}

// Disabling also clears currentWindow. The result is EnableWindow's: nonzero if the tooltip was
// disabled before the call.
extern "C" AddOnWord uiEnableAddOn(AddOnWord part, AddOnWord window, AddOnWord enable) noexcept {
    PageData* d = headerOf(part);
    if (d == nullptr) return 0;
    d->currentWindow = enable ? reinterpret_cast<HWND>(window) : nullptr;
    return static_cast<AddOnWord>(EnableWindow(d->tooltip, enable ? TRUE : FALSE));
}

extern "C" AddOnWord uiGetAddOnPageDescription(AddOnWord part) noexcept {
    PageData* d = headerOf(part);
    return d ? reinterpret_cast<AddOnWord>(d->pageItems) : 0;
}

// This entry and uiGetCurrentSettings take a sheet's PageData, not an add-on part, so they do not
// go through addOnBlockOf and test only for 0.
extern "C" AddOnWord uiSkipSheetHeader(AddOnWord block) noexcept {
    return block ? reinterpret_cast<AddOnWord>(referenceCopy(reinterpret_cast<PageData*>(block))) : 0;
}

extern "C" AddOnWord uiGetCurrentSettings(AddOnWord pageData) noexcept {
    return pageData ? reinterpret_cast<AddOnWord>(currentCopy(reinterpret_cast<PageData*>(pageData))) : 0;
}
