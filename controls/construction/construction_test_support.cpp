/*
 * Stands in for the driver host and for the user in front of a property sheet. hostServices fills
 * a table with plain functions; those that need a Host cast the pointer they are handed back to
 * it, so a test must pass that Host's address as the session. Values the core sets land in the
 * Host, where the test reads them afterwards. A SheetReader hooks the modal loop and must
 * therefore exist before the sheet opens; at the first idle moment readSheet walks the tabs and
 * fills a ShownSheet, which must outlive the reader.
 */
#include "construction/construction_test_support.h"

#include <win/commctrl.h>
#include <win/compstui.h>

#include <cstdlib>
#include <filesystem>

namespace uic::test {
namespace {

Host* sessionHost(void* session) { return static_cast<Host*>(session); }

// Slot 1 takes the HostObject first: the tests' HostObject is the Host.
LONG ruleSlot(const ds::HostObject* host, const ds::RuleProgram* program, BYTE*, BYTE*, INT) noexcept {
    // This undoes the cast of hostObjectSlot, so the pointer is a Host and must never be read as a
    // real HostObject. With no rule set the answer is 0, which conditionHolds takes as a failed
    // condition.
    auto* h = reinterpret_cast<Host*>(const_cast<ds::HostObject*>(host));
    return h && h->rule ? h->rule(program) : 0;
}
const ds::HostObject* hostObjectSlot(void* s) noexcept { return reinterpret_cast<const ds::HostObject*>(s); }

// Handles are kept in the order of the calls, so handed shows the order the build chose. The
// handle doubles as the nonzero answer for success; a host that refuses pages answers 0 and keeps
// nothing.
LONG_PTR comPropSheetSlot(void* s, HANDLE, UINT function, LPARAM a, LPARAM) noexcept {
    Host* h = sessionHost(s);
    if (function != CPSFUNC_ADD_HPROPSHEETPAGE || !h->acceptPages) return 0;
    h->handed.push_back(reinterpret_cast<HPROPSHEETPAGE>(a));
    return a;
}
const ds::PageList* pageListSlot(void* s) noexcept { return sessionHost(s)->hasList ? sessionHost(s)->pageList() : nullptr; }
HMODULE languageSlot(void* s) noexcept { return sessionHost(s)->language; }
HMODULE driverSlot(void* s) noexcept { return sessionHost(s)->driver; }
LPCWSTR captionSlot(void* s) noexcept { return sessionHost(s)->caption.c_str(); }
HWND ownerSlot(void*) noexcept { return nullptr; }
HANDLE comHandleSlot(void*) noexcept { return nullptr; }
void* addedSlot(void* s) noexcept { return sessionHost(s)->added; }
LONG addedCountSlot(void* s) noexcept { return sessionHost(s)->addedCount; }
BYTE* workingSlot(void* s) noexcept { return sessionHost(s)->working; }
// The pages' procedure keeps copies of the host's working settings.
DWORD settingsSizeSlot(void*) noexcept { return sizeof(Host::working); }
BYTE* defaultsSlot(void* s) noexcept { return sessionHost(s)->defaults; }
void toldModuleSlot(void* s, HMODULE m) noexcept { sessionHost(s)->toldModule = m; }
void setAddedSlot(void* s, void* p) noexcept { sessionHost(s)->added = static_cast<PageRecord*>(p); }
void setAddedCountSlot(void* s, LONG n) noexcept { sessionHost(s)->addedCount = n; }
LONG comPropSheetFlagSlot(void* s) noexcept { return sessionHost(s)->comPropSheet; }
LONG documentSlot(void* s) noexcept { return sessionHost(s)->document; }
LONG deviceSlot(void* s) noexcept { return sessionHost(s)->device; }
LONG variantSlot(void* s) noexcept { return sessionHost(s)->variant; }
LONG documentModeSlot(void* s) noexcept { return sessionHost(s)->documentMode; }
LONG rtlSlot(void* s) noexcept { return sessionHost(s)->rtl; }
void pageCountSlot(void* s, LONG n) noexcept { sessionHost(s)->pageCount = n; }

// The window property is asked first; only a page without it is read through DWLP_USER, where
// ModelPageProc stores its record.
const PageRecord* recordOfPage(HWND page) {
    if (auto* added = static_cast<const PageRecord*>(GetPropW(page, u"QX_UI_ADDONPAGEPS"))) return added;
    return reinterpret_cast<const PageRecord*>(GetWindowLongPtrW(page, DWLP_USER));
}

// Existence alone is not enough, since a sheet can hide a button it has created. IsWindowVisible
// also needs the sheet itself to be visible.
bool visibleChild(HWND sheet, int id) {
    HWND child = GetDlgItem(sheet, id);
    return child && IsWindowVisible(child);
}

void readSheet(HWND sheet, ShownSheet& shown, const std::string& picture) {
    shown.ran = true;
    WCHAR text[1024];
    shown.caption.assign(text, static_cast<size_t>(GetWindowTextW(sheet, text, 1024)));
    shown.apply = visibleChild(sheet, IDC_PROPSHEET_APPLYNOW);
    shown.help = visibleChild(sheet, IDHELP);
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const int count = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        ShownTab t;
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 1024;
        if (SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) t.text = text;
        // A property sheet creates a page's dialog when the page is first selected, so each tab is
        // selected before its window, record and context are read.
        SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
        auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (const PageRecord* record = page ? recordOfPage(page) : nullptr) t.pageId = record->pageId;
        t.context = page ? dx::pageDialogContext(page) : nullptr;
        if (i == 0 && !picture.empty()) {
            shown.picture = pictureFile(picture);
            dx::saveWindowPng(sheet, shown.picture);
        }
        shown.tabs.push_back(t);
    }
}

}  // namespace

// Filled anew at each call because tests change pages after the table is made. The result points
// into the vector and holds until pages is next changed.
const ds::PageList* Host::pageList() {
    list.pageCount = static_cast<DWORD>(pages.size());
    list.pages = pages.data();
    return &list;
}

ds::DriverServicesTable hostServices(Host&) {
    using ds::ServicesSlot;
    ds::DriverServicesTable t{};
    // The cast to void* drops the signature, so each function must match the type its caller casts
    // the slot back to. Slots not put here stay null.
    auto put = [&t](ServicesSlot s, auto fn) { t.slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn); };
    put(ServicesSlot::dsEvalRule, &ruleSlot);
    put(ServicesSlot::piGetHostObject, &hostObjectSlot);
    put(ServicesSlot::piCallComPropSheet, &comPropSheetSlot);
    put(ServicesSlot::piGetPageList, &pageListSlot);
    put(ServicesSlot::piGetLanguageModule, &languageSlot);
    put(ServicesSlot::piGetDriverModule, &driverSlot);
    put(ServicesSlot::piGetSheetCaption, &captionSlot);
    put(ServicesSlot::dsGetField8, &ownerSlot);
    put(ServicesSlot::piGetComPropSheetHandle, &comHandleSlot);
    put(ServicesSlot::piGetAddedPages, &addedSlot);
    put(ServicesSlot::piGetAddedPageCount, &addedCountSlot);
    put(ServicesSlot::piGetWorkingSettings, &workingSlot);
    put(ServicesSlot::piGetSettingsSize, &settingsSizeSlot);
    put(ServicesSlot::piGetDefaultsCopy, &defaultsSlot);
    put(ServicesSlot::piSetSheetUiModule, &toldModuleSlot);
    put(ServicesSlot::piSetAddedPages, &setAddedSlot);
    put(ServicesSlot::piSetAddedPageCount, &setAddedCountSlot);
    put(ServicesSlot::piHasComPropSheet, &comPropSheetFlagSlot);
    put(ServicesSlot::piIsDocumentSheet, &documentSlot);
    put(ServicesSlot::piIsDeviceSheet, &deviceSlot);
    put(ServicesSlot::piGetSheetVariant, &variantSlot);
    put(ServicesSlot::piIsDocumentMode, &documentModeSlot);
    put(ServicesSlot::piIsRightToLeftLanguage, &rtlSlot);
    put(ServicesSlot::piSetSheetPageCount, &pageCountSlot);
    return t;
}

SheetReader::SheetReader(ShownSheet& shown, std::string picture) {
    // The hook can run many times in one loop; ran limits the reading to the first. The picture
    // name is copied into the hook, while shown is only referenced.
    before_ = dx::setModalIdleHook([&shown, picture](HWND sheet) {
        if (!shown.ran) readSheet(sheet, shown, picture);
        return false;
    });
}

// Puts back the hook found at construction, so nested readers must end in reverse order.
SheetReader::~SheetReader() { dx::setModalIdleHook(before_); }

// PropertySheetW destroys the pages it has shown, so the caller must drop its handles afterwards.
// An empty list opens no sheet and leaves ran false.
ShownSheet showHandles(const std::vector<HPROPSHEETPAGE>& handles) {
    ShownSheet shown;
    if (handles.empty()) return shown;
    std::vector<HPROPSHEETPAGE> pages = handles;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.pszCaption = u"Host sheet";
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    SheetReader reader(shown);
    PropertySheetW(&header);
    return shown;
}

PageDescription describedPage(LONG templateId, DWORD kind, LONG number, LONG helpContext) {
    PageDescription d{};
    d.templateId = templateId;
    d.kindFlags = kind;
    d.helpContextId = helpContext;
    d.openCounter = -1;
    d.pageNumber = number;
    return d;
}

// With the variable set to /out/bin, the name a gives /out/test-output/a.png: the folder is a
// sibling of the binaries' own.
std::string pictureFile(const std::string& name) {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

}  // namespace uic::test
