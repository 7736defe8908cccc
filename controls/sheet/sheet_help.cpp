// Help of a sheet: the help file named by string 700 of the sheet's
// resources, in the folder of the resource module; a compiled HTML file
// through HHCTRL.OCX (bound on first use and kept until the core is
// unloaded), any other through WinHelp. HTML Help gets the full path too: a
// bare name would be looked for in the system's help folder, where the
// package's file is not, and the help would not open.
#include "controls/html_help.h"
#include "controls/page_data.h"
#include "controls/tracked_handles.h"

#include <win/help.h>
#include <win/modules.h>
#include <win/strings.h>

#include <string>

namespace uic {
namespace {

constexpr UINT kHelpFileTextId = 700;
constexpr int kHelpTextBuffer = 0;

// Process-wide, touched only on the UI thread.
HMODULE htmlHelpLibrary = nullptr;
HtmlHelpWFunction htmlHelpFunction = nullptr;

bool heldHandle(HMODULE module) { return reinterpret_cast<UINT_PTR>(module) >= 32; }

// The HtmlHelpW command of a WinHelp command; false for one it has none of.
bool htmlCommandOf(UINT winHelpCommand, UINT& out) {
    switch (winHelpCommand) {
        case HELP_CONTEXT: out = HH_HELP_CONTEXT; return true;
        case HELP_QUIT: out = HH_CLOSE_ALL; return true;
        case HELP_CONTENTS: out = HH_DISPLAY_TOPIC; return true;
        case HELP_CONTEXTMENU: out = HH_TP_HELP_CONTEXTMENU; return true;
        case HELP_WM_HELP: out = HH_TP_HELP_WM_HELP; return true;
        default: return false;
    }
}

// A failed load is tried again on the next call.
void bindHtmlHelp() {
    if (htmlHelpFunction != nullptr) return;
    if (!heldHandle(htmlHelpLibrary)) htmlHelpLibrary = LoadLibraryW(u"HHCTRL.OCX");
    if (!heldHandle(htmlHelpLibrary)) {
        htmlHelpLibrary = nullptr;
        return;
    }
    htmlHelpFunction = reinterpret_cast<HtmlHelpWFunction>(GetProcAddress(htmlHelpLibrary, "HtmlHelpW"));
    if (htmlHelpFunction != nullptr) {
        TrackHandle(kTrackedLibrary, htmlHelpLibrary);
        return;
    }
    FreeLibrary(htmlHelpLibrary);
    htmlHelpLibrary = nullptr;
}

bool isCompiledHtml(LPCWSTR name) {
    const std::u16string text(name);
    const size_t dot = text.rfind(u'.');
    return dot != std::u16string::npos && lstrcmpiW(text.c_str() + dot, u".chm") == 0;
}

// The name in the folder of the resource module, when that module's path
// has one; else the name as it is.
std::u16string inResourceFolder(HINSTANCE resources, LPCWSTR name) {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(resources, path, MAX_PATH);
    const std::u16string module(path, length < MAX_PATH ? length : 0);
    const size_t slash = module.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string(name) : module.substr(0, slash + 1) + name;
}

}  // namespace

LONG_PTR CallHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data) noexcept {
    bindHtmlHelp();
    UINT mapped = 0;
    if (htmlHelpFunction == nullptr || !htmlCommandOf(command, mapped)) return 0;
    return reinterpret_cast<LONG_PTR>(htmlHelpFunction(window, file, mapped, data));
}

void ForgetHtmlHelp() noexcept {
    htmlHelpLibrary = nullptr;
    htmlHelpFunction = nullptr;
}

LONG_PTR sheetHelp(PageData* d, HWND window, UINT command, ULONG_PTR data) noexcept {
    if (d == nullptr) return 0;
    LPCWSTR name = loadSheetText(d, d->resourceInstance, kHelpFileTextId, kHelpTextBuffer);
    if (name == nullptr || name[0] == 0) return 0;
    try {
        const std::u16string file = inResourceFolder(d->resourceInstance, name);
        if (isCompiledHtml(name)) return CallHtmlHelp(window, file.c_str(), command, data);
        return WinHelpW(window, file.c_str(), command, data);
    } catch (...) {
        return 0;
    }
}

}  // namespace uic
