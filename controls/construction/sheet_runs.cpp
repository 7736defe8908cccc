// The two ways a sheet is built: its pages handed one by one to the host's
// common property sheet, or a property sheet of the core's own run modally.
#include "construction/sheet_build.h"

#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/sheet_services.h"

#include <win/activation.h>
#include <win/commctrl.h>
#include <win/compstui.h>
#include <win/modules.h>
#include <win/user_windows.h>

#include <atomic>

namespace uic {
namespace {

// Chooses between two ways of showing the driver's pages and carries out the chosen one. The
// exported entry probes the session: if the host offers its common property sheet, pages are
// created and handed to it one at a time, otherwise a modal sheet is run here. Both paths load the
// sheet library, take the driver and language modules, allocate records, prepare the pages and
// report their number before any page is passed on. A SheetBuild carries the state between these
// steps, and page handles that nobody takes over are destroyed here.
constexpr UINT_PTR kLowestModule = 32;
constexpr DWORD kHeaderSize = PROPSHEETHEADERW_V1_SIZE;         // without the watermark and header bitmaps
constexpr DWORD kContextHeaderSize = PROPSHEETHEADERW_V2_SIZE;  // the size that goes with the context

// The own sheet's caption; each run copies it anew, bounded.
WCHAR ownCaption[kSheetCaptionLength];
// Rejects null as well as the small values below 32 that old loaders returned as error codes: 31
// fails, 32 passes.
bool usable(HMODULE module) { return reinterpret_cast<UINT_PTR>(module) >= kLowestModule; }

// Both handles are stored in the build even when the answer is false.
bool takeModules(SheetBuild& b) {
    b.driver = driverModule(&b.probe);
    b.language = languageModule(&b.probe);
    return usable(b.driver) && usable(b.language);
}

// A negative added count is treated as none: 5 listed pages with -1 added give 5, with 2 added
// give 7.
DWORD pagesWanted(const SheetBuild& b, const ds::PageList& list) {
    const LONG added = addedPages(&b.probe) ? addedPageCount(&b.probe) : 0;
    return list.pageCount + static_cast<DWORD>(added > 0 ? added : 0);
}

// The page the host gets when none qualifies: no template, the core's title.
void offerPlaceholder(const SheetBuild& b) {
    PROPSHEETPAGEW p{};
    p.dwSize = PROPSHEETPAGEW_V3_SIZE;
    p.dwFlags = PSP_USETITLE;
    p.hInstance = Module().instance;
    // A zero answer from the host means it did not take the page, so the handle is still owned
    // here and must be destroyed.
    if (HPROPSHEETPAGE placeholder = CreatePropertySheetPageW(&p))
        if (callComPropSheet(&b.probe, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(placeholder), 0) == 0)
            DestroyPropertySheetPage(placeholder);
}

void handOver(const SheetBuild& b) {
    HPROPSHEETPAGE handles[kOwnSheetPageLimit];
    // More pages than a sheet takes: the host refuses the rest anyway.
    const DWORD n = orderedHandles(b, handles, kOwnSheetPageLimit);
    for (DWORD i = 0; i < n; ++i)
        if (callComPropSheet(&b.probe, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handles[i]), 0) == 0)
            DestroyPropertySheetPage(handles[i]);
    // Pages that were built but left out of the ordered handles never reached the host, so nobody
    // else would destroy them. Refused pages were in the array and are already gone; the search
    // keeps them from being destroyed twice.
    for (DWORD i = 0; i < b.slots; ++i) {
        HPROPSHEETPAGE h = b.life->built()[i].record.page;
        bool handed = false;
        for (DWORD k = 0; k < n && !handed; ++k) handed = handles[k] == h;
        if (h && !handed) DestroyPropertySheetPage(h);
    }
}

// The language module is asked first, so its icon wins over one with the same id in the driver.
// Null, also for an id of zero or less, leaves the choice to the caller.
HICON sheetIcon(const SheetBuild& b, const ds::PageList& list) {
    if (list.sheetIconId > 0) {
        const LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(list.sheetIconId));
        if (HICON icon = LoadIconW(b.language, name)) return icon;
        if (HICON icon = LoadIconW(b.driver, name)) return icon;
    }
    return nullptr;
}

void copyCaption(LPCWSTR caption) {
    int n = 0;
    // Stops one short of the buffer's length to leave room for the terminator; a null caption
    // becomes an empty one.
    for (; caption && caption[n] && n < kSheetCaptionLength - 1; ++n) ownCaption[n] = caption[n];
    ownCaption[n] = 0;
}

// The header only points at the handle array and the static caption buffer, so both must stay
// valid until PropertySheetW returns.
PROPSHEETHEADERW ownHeader(const SheetBuild& b, const ds::PageList& list, HPROPSHEETPAGE* handles, DWORD n) {
    PROPSHEETHEADERW h{};
    h.dwSize = b.context ? kContextHeaderSize : kHeaderSize;
    h.dwFlags = PSH_NOAPPLYNOW | PSH_USEHICON;
    if (b.anyHelp) h.dwFlags |= PSH_HASHELP;
    h.hIcon = sheetIcon(b, list);
    if (h.hIcon == nullptr) h.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    const INT os = OsClass();
    // The two groups of system classes don't overlap, so a header never gets both the
    // reading-order and the page-language flag.
    if ((os == 2 || os == 5) && isRightToLeftLanguage(&b.probe)) h.dwFlags |= PSH_RTLREADING;
    if (os == 3 || os == 4 || os == 6 || os == 7) h.dwFlags |= PSH_USEPAGELANG;
    h.hwndParent = sheetOwner(&b.probe);
    h.hInstance = b.language;
    copyCaption(sheetCaption(&b.probe));
    h.pszCaption = ownCaption;
    h.nPages = n;
    h.nStartPage = 0;
    h.phpage = handles;
    return h;
}

// With the legacy look the run starts the look (the first running sheet),
// refreshes its colours and stops it (the last one to end).
INT_PTR runModal(PROPSHEETHEADERW& header) {
    // Read once, so that the begin and end calls stay paired even if the setting changes while the
    // sheet is open.
    const bool legacy = Module().legacyLook != 0;
    if (legacy) BeginLegacySheet(Module().instance);
    const INT_PTR answer = PropertySheetW(&header);
    if (legacy) EndLegacySheet();
    return answer;
}

LONG runPages(SheetBuild& b, const ds::PageList& list) {
    if (!allocateRecords(b, pagesWanted(b, list))) return 0;
    b.ownSheet = true;
    preparePages(b, list);
    if (b.made == 0) return 0;
    setSheetPageCount(&b.probe, static_cast<LONG>(b.made));
    HPROPSHEETPAGE handles[kOwnSheetPageLimit];
    const DWORD n = orderedHandles(b, handles, kOwnSheetPageLimit);
    // PropertySheetW takes over only the pages in its array; the others have to be destroyed
    // before the run.
    for (DWORD i = 0; i < b.slots; ++i) {
        HPROPSHEETPAGE h = b.life->built()[i].record.page;
        bool kept = false;
        for (DWORD k = 0; k < n && !kept; ++k) kept = handles[k] == h;
        if (h && !kept) DestroyPropertySheetPage(h);
    }
    PROPSHEETHEADERW header = ownHeader(b, list, handles, n);
    const INT_PTR answer = runModal(header);
    if (answer < 0)  // a sheet that did not start leaves its pages to the caller
        for (DWORD i = 0; i < n; ++i) DestroyPropertySheetPage(handles[i]);
    // Only an answer of exactly 1 counts as success; cancelling (0), failure (negative) and the
    // restart answers (above 1) become 0.
    return answer == 1 ? 1 : 0;
}

}  // namespace

// TRUE means that at least one page was made and offered, even if the host refused it. The
// placeholder case still answers FALSE.
BOOL BuildHostSheetPages(const ds::DriverServicesTable* services, void* session) noexcept {
    SheetBuild b;
    beginBuild(b, services, session);
    HMODULE library = loadSheetLibrary();
    if (!usable(library)) return FALSE;
    const ds::PageList* list = takeModules(b) ? pageList(&b.probe) : nullptr;
    BOOL answer = FALSE;
    if (list) {
        b.context = createSheetContext();
        if (allocateRecords(b, pagesWanted(b, *list))) {
            preparePages(b, *list);
            setSheetPageCount(&b.probe, static_cast<LONG>(b.made));
            if (b.made == 0) {
                offerPlaceholder(b);
            } else {
                handOver(b);
                answer = TRUE;
            }
            // Pages still alive free the array with their last release.
            dropHold(b.life);
        } else if (b.context) {
            // Reached only when no records were allocated; otherwise the context is left to the
            // records' life.
            ReleaseActCtx(b.context);
        }
    }
    FreeLibrary(library);
    return answer;
}

BOOL RunOwnSheet(const ds::DriverServicesTable* services, void* session) noexcept {
    SheetBuild b;
    beginBuild(b, services, session);
    b.context = createSheetContext();
    ULONG_PTR cookie = 0;
    // Activated before the library is loaded and the sheet is run, because both resolve their
    // side-by-side versions through the active context.
    const bool active = b.context && ActivateActCtx(b.context, &cookie);
    HMODULE library = loadSheetLibrary();
    InitCommonControls();
    LONG answer = 0;
    if (usable(library) && takeModules(b)) {
        if (!Module().versionQuery) setSheetUiModule(&b.probe, library);
        if (const ds::PageList* list = pageList(&b.probe)) answer = runPages(b, *list);
    }
    // The activation ends before the context is given up, which happens through the build's life
    // if there is one and directly otherwise.
    if (active) DeactivateActCtx(0, cookie);
    if (b.life) releaseBuild(b.life);
    else if (b.context) ReleaseActCtx(b.context);
    if (library) FreeLibrary(library);
    return answer;
}

}  // namespace uic

// This build serves only the probe; the function chosen begins its own from the same services and
// session.
extern "C" LONG uiCreatePropertySheet(const ds::DriverServicesTable* services, void* session) noexcept {
    if (services == nullptr || session == nullptr) return 0;
    uic::SheetBuild b;
    uic::beginBuild(b, services, session);
    return uic::hasComPropSheet(&b.probe) ? uic::BuildHostSheetPages(services, session)
                                          : uic::RunOwnSheet(services, session);
}
