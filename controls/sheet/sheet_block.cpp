// The sheet window's block: made by the first page of a sheet, counted by
// every page the core made, released with the last. It carries the options
// of the sheet's system menu, the listener windows, the subclassed window
// procedure and the right-to-left layout object.
#include "controls/module_frame.h"
#include "controls/rtl_layout.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"
#include "controls/themes.h"
#include "controls/tracked_handles.h"
#include "sheet/sheet_extras.h"

#include <settings/services_slots.h>

#include <win/memory.h>
#include <win/user_menus.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Keeps one SheetBlock per sheet in movable global memory, hung on the window as a property and
// recognised by its tag. The first attachSheetBlock makes and fills it, sets up the menu and the
// extras and then subclasses the window; later calls only raise the page count. detachSheetBlock
// lowers the count and, at zero, saves the options and undoes those steps before freeing the
// memory. Code in between reaches the block through SheetBlockLock, which finds the holding window
// from any window inside the sheet.
constexpr UINT kOptionItems[3] = {301, 302, 303};
// Runs parallel to kOptionItems: the bit at an index belongs to the menu item at the same index,
// so both arrays must keep the same order.
constexpr DWORD kOptionBits[3] = {kOptionTips, kOptionMessages, kOptionRemember};

// Locks the memory just long enough to read the tag, so a property of that name with other content
// is not taken for a block.
bool carriesBlock(HWND window) {
    auto memory = static_cast<HGLOBAL>(GetPropW(window, reinterpret_cast<LPCWSTR>(kSheetBlockProperty)));
    if (memory == nullptr) return false;
    const auto* block = static_cast<const SheetBlock*>(GlobalLock(memory));
    const bool ours = block && block->tag == kSheetBlockTag;
    if (block) GlobalUnlock(memory);
    return ours;
}

bool anyPageOfKind20(const ds::PageList* pages) {
    for (DWORD i = 0; pages && pages->pages && i < pages->pageCount; ++i)
        if (pages->pages[i].kindFlags & 0x20) return true;
    return false;
}

DWORD conditionEntries(PageData* d) {
    DWORD count = 0;
    for (int list = 1; list <= 3; ++list)
        if (const ds::ConditionMessageList* m = conditionMessages(d, list); m && m->entries) count += m->count;
    return count;
}

// Appends the option popup to the sheet's system menu and sets the check marks from the value
// stored for the printer.
void setupSystemMenu(HWND sheet, SheetBlock* block, PageData* d) {
    HMENU options = LoadMenuW(d->resourceInstance, MAKEINTRESOURCEW(kSheetMenuId));
    if (options == nullptr) {
        // Without the menu all three options are on. kOptionsFromPrinter is not set here, so
        // detachSheetBlock writes nothing back for this sheet.
        block->options |= kOptionTips | kOptionMessages | kOptionRemember;
        return;
    }
    // A menu resource is a bar; its first popup holds the options.
    if (HMENU popup = GetSubMenu(options, 0)) {
        // DestroyMenu also destroys submenus, so the popup is taken out of the bar first and lives
        // on in the system menu.
        RemoveMenu(options, 0, MF_BYPOSITION);
        DestroyMenu(options);
        options = popup;
    }
    HMENU system = GetSystemMenu(sheet, FALSE);
    LPCWSTR title = loadSheetText(d, d->resourceInstance, kSheetMenuTitleText, 0);
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(options), title ? title : u"");
    const LONG value = printerDataInt(d, block->printerName, kPopupValueName, kDefaultPopupOptions);
    bool wroteBack = false;
    // Storing the value just read tests whether the printer's data can be written. Item 303 is
    // enabled only if that succeeds; without a page of kind 0x20 it is not tried and the item
    // stays grey.
    if (anyPageOfKind20(pageList(d)))
        wroteBack = setPrinterDataInt(d, block->printerName, kPopupValueName, value) != 0;
    // Only the low three bits are options: a stored 13 becomes 5. This assignment replaces the
    // whole word, so kOptionsFromPrinter has to be added after it.
    block->options = static_cast<DWORD>(value) & 7;
    for (int i = 0; i < 3; ++i)
        CheckMenuItem(system, kOptionItems[i],
                      MF_BYCOMMAND | ((block->options & kOptionBits[i]) ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(system, 303, MF_BYCOMMAND | (wroteBack ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(system, 302, MF_BYCOMMAND | (conditionEntries(d) > 0 ? MF_ENABLED : MF_GRAYED));
    block->options |= kOptionsFromPrinter;
}

void fillBlock(SheetBlock* block, PageData* d) {
    block->tag = kSheetBlockTag;
    block->size = sizeof(SheetBlock);
    block->driverModule = driverModule(d);
    block->printerName = printerName(d);
    block->services = d->services;
    block->layout = CreateRtlState(d->services, d->session);
    // Counts the page that makes the block, which is why attachSheetBlock does not count on that
    // path.
    block->corePages = 1;
}

// Returns null with nothing left behind when the memory, the lock or the property fails. The
// handle is tracked only after the window holds it.
HGLOBAL makeBlock(HWND sheet, PageData* d) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SheetBlock));
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<SheetBlock*>(GlobalLock(memory));
    if (block == nullptr || !SetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), memory)) {
        if (block) GlobalUnlock(memory);
        GlobalFree(memory);
        return nullptr;
    }
    TrackHandle(kTrackedGlobalMemory, memory);
    fillBlock(block, d);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

// Climbs from a child to its top-level window, then follows the owners, looking at no more than
// eight windows. Null comes back when none of them carries a block.
HWND sheetBlockHolder(HWND window) noexcept {
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    for (int depth = 0; window && depth < 8; ++depth, window = GetWindow(window, GW_OWNER))
        if (carriesBlock(window)) return window;
    return nullptr;
}

SheetBlockLock::SheetBlockLock(HWND window) noexcept {
    HWND holder = sheetBlockHolder(window);
    if (holder == nullptr) return;
    auto memory = static_cast<HGLOBAL>(GetPropW(holder, reinterpret_cast<LPCWSTR>(kSheetBlockProperty)));
    block_ = static_cast<SheetBlock*>(GlobalLock(memory));
    if (block_ == nullptr) return;
    holder_ = holder;
    memory_ = memory;
}

SheetBlockLock::~SheetBlockLock() {
    // If the sheet was destroyed while the lock was held, its memory handle is no longer touched.
    if (memory_ && IsWindow(holder_)) GlobalUnlock(memory_);
}

BOOL attachSheetBlock(HWND sheet, PageData* d, const PageRecord* record) noexcept {
    if (sheet == nullptr || d == nullptr) return FALSE;
    if (carriesBlock(sheet)) {
        SheetBlockLock block(sheet);
        ++block->corePages;
        return TRUE;
    }
    if (makeBlock(sheet, d) == nullptr) return FALSE;
    if (GetParent(sheet) == nullptr) BringWindowToTop(sheet);
    {
        SheetBlockLock block(sheet);
        setupSystemMenu(sheet, block.get(), d);
        applySheetExtras(sheet, block.get(), d, record);
    }
    // Swapped after the setup, so messages sent by the extras, such as PSM_GETTABCONTROL, still go
    // straight to the sheet's former procedure.
    const LONG_PTR previous = SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&sheetWindowProc));
    SheetBlockLock block(sheet);
    block->previousProc = reinterpret_cast<WNDPROC>(previous);
    return TRUE;
}

void detachSheetBlock(HWND sheet) noexcept {
    if (sheet == nullptr || !carriesBlock(sheet)) return;
    auto memory = static_cast<HGLOBAL>(GetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty)));
    auto* block = static_cast<SheetBlock*>(GlobalLock(memory));
    // With three pages the first two calls end here, and the third goes on to release the block.
    if (--block->corePages > 0) {
        GlobalUnlock(memory);
        return;
    }
    if (block->options & kOptionsFromPrinter) {
        if (auto fn = reinterpret_cast<decltype(&::piSetPrinterDataInt)>(
                block->services ? block->services->at(ds::ServicesSlot::piSetPrinterDataInt) : nullptr))
            fn(block->printerName, kPopupValueName, static_cast<LONG>(block->options & 7));
    }
    // The old procedure returns only while ours is still the top one; otherwise a subclass
    // installed later would be cut off.
    if (GetWindowLongPtrW(sheet, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&sheetWindowProc) && block->previousProc)
        SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(block->previousProc));
    DestroyThemeWrapper(block->theme);
    block->theme = nullptr;
    block->layout = DestroyRtlState(static_cast<RtlState*>(block->layout));
    GlobalUnlock(memory);
    // The property goes before the memory, so carriesBlock cannot find a handle that has been
    // freed.
    RemovePropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
    UntrackHandle(kTrackedGlobalMemory, memory, 0);
    GlobalFree(memory);
}

}  // namespace uic
