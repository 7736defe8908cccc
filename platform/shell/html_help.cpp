// HHCTRL.OCX: HtmlHelpW without a viewer. The request is recorded; for a
// help file the root holds, the help window is a hidden window that stands
// where the viewer would be, so callers get the window handle they expect
// and HH_CLOSE_ALL closes it.
#include "dx/help.h"
#include "dx/module.h"
#include "win/errors.h"
#include "win/help.h"
#include "win/user.h"

#include <mutex>

namespace {

constexpr const WCHAR* kViewerClass = u"HH Parent";

std::mutex viewerLock;
HWND viewer = nullptr;

LRESULT viewerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND viewerWindow(const WCHAR* file) {
    std::lock_guard guard(viewerLock);
    if (viewer && IsWindow(viewer)) {
        SetWindowTextW(viewer, file);
        return viewer;
    }
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = viewerProcedure;
    cls.lpszClassName = kViewerClass;
    RegisterClassExW(&cls);  // already registered on a second viewer: fine
    viewer = CreateWindowExW(0, kViewerClass, file, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    return viewer;
}

void closeViewer() {
    std::lock_guard guard(viewerLock);
    if (viewer && IsWindow(viewer)) DestroyWindow(viewer);
    viewer = nullptr;
}

HWND htmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) noexcept {
    try {
        if (!dx::recordHelpRequest(true, hwndCaller, pszFile, uCommand, dwData)) return nullptr;
        if (uCommand == HH_CLOSE_ALL) {
            closeViewer();
            return nullptr;
        }
        return viewerWindow(pszFile);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

const dx::ModuleExport kExports[] = {
    {"HtmlHelpW", 0, reinterpret_cast<void*>(&htmlHelpW)},
};

}  // namespace

DX_MODULE("HHCTRL.OCX", nullptr, nullptr, kExports);
