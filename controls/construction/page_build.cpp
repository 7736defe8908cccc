// The pages of one build: every model page of the host's page list that the
// sheet wants, then every added page it wants, each a property sheet page
// over a controlless template copy with its record, help, icon, title and
// reading order.
#include "construction/sheet_build.h"

#include "controls/module_frame.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include "templates/template_walk.h"

#include <win/resources.h>
#include <win/strings.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// The page structure's two versions: up to the header titles, and with the
// activation context.
constexpr DWORD kPageSize = PROPSHEETPAGEW_V2_SIZE;
constexpr DWORD kContextPageSize = PROPSHEETPAGEW_V3_SIZE;

// Every call answers 1 (an added page's own callback answers first); the
// last release of a build's pages frees what the build kept.
UINT pageCallback(HWND window, UINT message, PROPSHEETPAGEW* page) {
    auto* built = page ? reinterpret_cast<BuiltPage*>(page->lParam) : nullptr;
    if (built == nullptr) return 1;
    const UINT answer = built->chained ? built->chained(window, message, page) : 1;
    if (message == PSPCB_RELEASE) dropHold(built->life);
    return answer;
}

bool hasHelp(HINSTANCE resources, LONG helpContextId) {
    if (helpContextId == -1) return false;
    WCHAR first[2];
    return LoadStringW(resources, kHelpFileString, first, 2) > 0;
}

HICON pageIcon(LONG iconId, HINSTANCE resources, HINSTANCE module) {
    if (iconId <= 0) return nullptr;
    const LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(iconId));
    HICON icon = LoadIconW(resources, name);
    return icon ? icon : LoadIconW(module, name);
}

bool readsRightToLeft(const SheetBuild& b) {
    const INT os = OsClass();
    return (os == 2 || os == 5) && isRightToLeftLanguage(&b.probe) != 0;
}

LONG pageId(SheetBuild& b, const PageDescription& page, bool model, LONG keepsNumber) {
    const LONG number = page.pageNumber ? page.pageNumber : b.nextNumber;
    ++b.nextNumber;
    if (model) return number + kModelPageIdBase;
    return keepsNumber ? number : number + kAddedPageIdBase;
}

// The model page's record: the template's modules and session, then the
// description, the host's copies, the id and the services.
PageRecord modelRecord(const SheetBuild& b, const PageDescription& page) {
    PageRecord r{};
    r.moduleInstance = b.driver;
    r.resourceInstance = b.language;
    r.session = b.session;
    r.description = &page.templateId;
    r.working = workingSettings(&b.probe);
    r.defaults = defaultsCopy(&b.probe);
    r.services = b.services;
    return r;
}

PROPSHEETPAGEW pageStructure(const SheetBuild& b, BuiltPage& built, bool model) {
    PROPSHEETPAGEW p{};
    p.dwSize = b.context ? kContextPageSize : kPageSize;
    p.dwFlags = PSP_DLGINDIRECT;
    if (b.context) {
        p.dwFlags |= PSP_USEFUSIONCONTEXT;
        p.hActCtx = b.context;
    }
    p.hInstance = built.record.resourceInstance;
    p.pResource = built.copy.dialogTemplate;
    p.pfnDlgProc = model ? &pageDialogProc : built.record.addOnProc;
    p.lParam = reinterpret_cast<LPARAM>(&built.record);
    if (!b.ownSheet) {
        built.chained = model ? nullptr : built.record.callback;
        p.dwFlags |= PSP_USECALLBACK;
        p.pfnCallback = &pageCallback;
    } else if (!model && built.record.callback) {
        p.dwFlags |= PSP_USECALLBACK;
        p.pfnCallback = built.record.callback;
    }
    return p;
}

// Makes the page of the next slot; a page that cannot be made (no template,
// no page handle) is left out and its slot stays empty.
void preparePage(SheetBuild& b, const PageDescription& page, PageRecord record, PageRecord* hostRecord) {
    if (b.slots >= b.life->capacity) return;
    const bool model = hostRecord == nullptr;
    BuiltPage& built = b.life->built()[b.slots++];
    record.pageId = pageId(b, page, model, record.keepsNumber);
    record.page = nullptr;
    built.record = record;
    built.life = b.life;
    const HINSTANCE resources = record.resourceInstance;
    LoadTemplateCopy(&built.copy, resources, MAKEINTRESOURCEW(static_cast<WORD>(page.templateId)), 0);
    if (built.copy.dialogTemplate == nullptr) return;
    PROPSHEETPAGEW p = pageStructure(b, built, model);
    if (HICON icon = pageIcon(page.iconId, resources, record.moduleInstance)) {
        p.hIcon = icon;
        p.dwFlags |= PSP_USEHICON;
    }
    if (hasHelp(resources, page.helpContextId)) {
        p.dwFlags |= PSP_HASHELP;
        b.anyHelp = true;
    }
    const bool titled = templateTitle(page.templateId, &p) != 0;
    if (readsRightToLeft(b)) p.dwFlags |= PSP_RTLREADING;
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&p);
    if (titled) PoolFree(const_cast<LPWSTR>(p.pszTitle));
    if (handle == nullptr) {
        FreeTemplateCopy(&built.copy);
        return;
    }
    built.record.page = handle;
    if (hostRecord) hostRecord->page = handle;
    b.life->pages.fetch_add(1);
    ++b.made;
}

// The caption field of a template's header: behind the menu and class
// fields, each an empty word, an ordinal or a string.
std::u16string_view captionOf(std::span<const BYTE> fields) {
    auto word = [&](size_t i) -> WORD { return WORD(fields[2 * i] | (fields[2 * i + 1] << 8)); };
    const size_t words = fields.size() / 2;
    size_t at = 0;
    for (int field = 0; field < 2 && at < words; ++field) {
        if (word(at) == 0xFFFF) at += 2;
        else
            while (at < words && word(at++) != 0) {}
    }
    if (at >= words) return {};
    const auto* text = reinterpret_cast<const char16_t*>(fields.data()) + at;
    size_t n = 0;
    while (at + n < words && text[n] != 0) ++n;
    return {text, n};
}

// "#" and decimal digits only, the id above 0.
UINT captionStringId(std::u16string_view caption) {
    if (caption.size() < 2 || caption[0] != u'#') return 0;
    UINT id = 0;
    for (char16_t c : caption.substr(1)) {
        if (c < u'0' || c > u'9' || id > 0xFFFFu) return 0;
        id = id * 10 + static_cast<UINT>(c - u'0');
    }
    return id <= 0xFFFFu ? id : 0;
}

}  // namespace

INT templateTitle(LONG templateId, PROPSHEETPAGEW* page) noexcept {
    if (page == nullptr) return 0;
    const auto walk = walkTemplate(templateResource(page->hInstance, MAKEINTRESOURCEW(static_cast<WORD>(templateId))));
    if (!walk) return 0;
    const UINT id = captionStringId(captionOf(walk->header.menuClassTitle));
    if (id == 0) return 0;
    WCHAR* title = loadStringCopy(page->hInstance, id);
    if (title == nullptr) return 0;
    page->pszTitle = title;
    page->dwFlags |= PSP_USETITLE;
    return 1;
}

void preparePages(SheetBuild& b, const ds::PageList& list) noexcept {
    for (DWORD i = 0; list.pages && i < list.pageCount; ++i) {
        const PageDescription& page = list.pages[i];
        if (pageWanted(b.session, &page, b.services, TRUE, page.condition))
            preparePage(b, page, modelRecord(b, page), nullptr);
    }
    auto* added = static_cast<PageRecord*>(addedPages(&b.probe));
    const LONG count = added ? addedPageCount(&b.probe) : 0;
    for (LONG i = 0; i < count; ++i) {
        const PageDescription* page = recordDescription(added[i]);
        if (page == nullptr || !pageWanted(b.session, page, b.services, FALSE, nullptr)) continue;
        PageRecord copy = added[i];
        copy.services = b.services;
        preparePage(b, *page, copy, &added[i]);
    }
}

}  // namespace uic
