// compstui.dll: the common property sheet host. It asks the caller's
// property-sheet function for its sheet's header, lets it hand its pages in
// through the host's callback (and other property-sheet functions, as the
// spooler hands in the driver's), shows them in one property sheet and tells
// each function when its pages report a result and when the sheet ends.
#include "dx/handles.h"
#include "dx/module.h"
#include "win/compstui.h"
#include "win/errors.h"
#include "win/prsht.h"

#include <memory>
#include <vector>

namespace {

struct Sheet;

// One property-sheet function of the sheet, with the PROPSHEETUI_INFO it is
// called with; its handle is the hComPropSheet it hands pages in with.
struct SheetGroup : dx::KernelObject {
    SheetGroup() : KernelObject(dx::HandleKind::Other) {}
    PFNPROPSHEETUI function = nullptr;
    PROPSHEETUI_INFO info{};
    HANDLE parent = nullptr;  // the group that added this one; null for the caller's
    Sheet* sheet = nullptr;
};

// What the groups of one sheet share: the pages and the groups in the order
// they were added (the caller's first).
struct Sheet {
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<std::shared_ptr<SheetGroup>> groups;
};

std::shared_ptr<SheetGroup> groupOf(HANDLE handle) {
    auto object = dx::handleLookup(handle);
    return object ? std::dynamic_pointer_cast<SheetGroup>(object) : nullptr;
}

// A page handle the window system made: an open handle of its own kind that
// is not a group.
bool isPage(HANDLE page) {
    auto object = dx::handleLookup(page);
    return object && object->kind() == dx::HandleKind::Other && !std::dynamic_pointer_cast<SheetGroup>(object);
}

LONG callGroup(SheetGroup& group, WORD reason, LPARAM lParam) {
    group.info.Reason = reason;
    return group.function(&group.info, lParam);
}

LONG_PTR hostCallback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) noexcept;

std::shared_ptr<SheetGroup> newGroup(Sheet& sheet, PFNPROPSHEETUI function, LPARAM lParam, HANDLE parent) {
    auto group = std::make_shared<SheetGroup>();
    HANDLE handle = dx::handleInsert(group);
    if (!handle) return nullptr;
    group->function = function;
    group->parent = parent;
    group->sheet = &sheet;
    group->info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, PSUIINFO_UNICODE, 0, handle,
                                   hostCallback, lParam, 0, CPSUI_CANCEL};
    sheet.groups.push_back(group);
    return group;
}

LONG_PTR addPage(Sheet& sheet, LPARAM page) {
    auto handle = reinterpret_cast<HPROPSHEETPAGE>(page);
    if (handle == nullptr || !isPage(handle) || sheet.pages.size() >= MAXPROPPAGES) return 0;
    sheet.pages.push_back(handle);
    return page;
}

// Another property-sheet function joins the sheet under the group that adds
// it: it is initialised with lParam and adds its pages itself. Its handle,
// or 0 when it fails to initialise (it is destroyed again).
LONG_PTR addGroup(SheetGroup& parent, LPARAM function, LPARAM lParam) {
    auto entry = reinterpret_cast<PFNPROPSHEETUI>(function);
    if (entry == nullptr) return 0;
    Sheet& sheet = *parent.sheet;
    auto group = newGroup(sheet, entry, lParam, parent.info.hComPropSheet);
    if (!group) return 0;
    if (callGroup(*group, PROPSHEETUI_REASON_INIT, lParam) > 0) return reinterpret_cast<LONG_PTR>(group->info.hComPropSheet);
    callGroup(*group, PROPSHEETUI_REASON_DESTROY, 0);
    dx::handleRemove(group->info.hComPropSheet);
    sheet.groups.pop_back();
    return 0;
}

// The result a group's pages report comes back to its function as
// SET_RESULT, and the result that function keeps goes on to the group
// that added it, up to the caller's, whose result the sheet answers.
LONG_PTR setResult(SheetGroup& group, LPARAM added, LPARAM result) {
    SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(added), result};
    const LONG answer = callGroup(group, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    if (auto parent = groupOf(group.parent))
        setResult(*parent, reinterpret_cast<LPARAM>(group.info.hComPropSheet), static_cast<LPARAM>(group.info.Result));
    return answer;
}

LONG_PTR hostCallback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) noexcept {
    try {
        auto group = groupOf(handle);
        if (!group) return 0;
        switch (function) {
        case CPSFUNC_ADD_HPROPSHEETPAGE: return addPage(*group->sheet, lParam1);
        case CPSFUNC_ADD_PFNPROPSHEETUIW: return addGroup(*group, lParam1, lParam2);
        case CPSFUNC_SET_RESULT: return setResult(*group, lParam1, lParam2);
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

INT_PTR showPages(Sheet& sheet, HWND owner, const PROPSHEETUI_INFO_HEADER& header) {
    PROPSHEETHEADERW psh{};
    psh.dwSize = sizeof psh;
    psh.dwFlags = PSH_DEFAULT;
    if (header.Flags & PSUIHDRF_NOAPPLYNOW) psh.dwFlags |= PSH_NOAPPLYNOW;
    if (header.Flags & PSUIHDRF_PROPTITLE) psh.dwFlags |= PSH_PROPTITLE;
    psh.hwndParent = header.hWndParent ? header.hWndParent : owner;
    psh.hInstance = header.hInst;
    psh.pszCaption = header.pTitle;
    psh.nPages = static_cast<UINT>(sheet.pages.size());
    psh.phpage = sheet.pages.data();
    return PropertySheetW(&psh);
}

// Every group is told that the sheet ends, the last added first, and its
// handle is closed.
void destroyGroups(Sheet& sheet) {
    for (auto g = sheet.groups.rbegin(); g != sheet.groups.rend(); ++g) {
        callGroup(**g, PROPSHEETUI_REASON_DESTROY, 0);
        dx::handleRemove((*g)->info.hComPropSheet);
    }
}

// Only the caller's function gives the sheet's header: the title, and
// whether the sheet has an Apply button, are the caller's to choose.
LONG run(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, LPDWORD pResult) {
    Sheet sheet;
    auto root = newGroup(sheet, function, lParam, nullptr);
    if (!root) return ERR_CPSUI_GETLASTERROR;
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    LONG answer = ERR_CPSUI_GETLASTERROR;
    if (callGroup(*root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) > 0 &&
        callGroup(*root, PROPSHEETUI_REASON_INIT, lParam) > 0) {
        if (sheet.pages.empty()) {
            answer = ERR_CPSUI_NO_PROPSHEETPAGE;
        } else {
            const INT_PTR shown = showPages(sheet, owner, header);  // the sheet destroys its pages
            sheet.pages.clear();
            answer = shown < 0 ? ERR_CPSUI_GETLASTERROR : static_cast<LONG>(shown);
        }
    }
    destroyGroups(sheet);
    for (HPROPSHEETPAGE page : sheet.pages) DestroyPropertySheetPage(page);
    if (pResult) *pResult = static_cast<DWORD>(root->info.Result);
    return answer;
}

LONG commonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) noexcept {
    if (pResult) *pResult = CPSUI_CANCEL;
    if (pfnPropSheetUI == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    try {
        return run(hWndOwner, pfnPropSheetUI, lParam, pResult);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERR_CPSUI_GETLASTERROR;
    }
}

const dx::ModuleExport kExports[] = {
    {"CommonPropertySheetUIW", 0, reinterpret_cast<void*>(&commonPropertySheetUIW)},
};

}  // namespace

DX_MODULE("compstui.dll", nullptr, nullptr, kExports);
