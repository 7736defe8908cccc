// What the template and right-to-left tests share: the language library of
// a fresh machine root, stand-ins for the core's own control classes, an
// empty page or dialog made from a template copy, and the pictures.
#pragma once

#include "controls/dialog_templates.h"
#include "controls/pool.h"
#include "controls/tracked_handles.h"

#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/gdi.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

namespace uic::test {

inline constexpr const WCHAR* kLibraryPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// Every template of the language library.
inline constexpr WORD kLibraryTemplates[] = {1000, 2000, 3000, 4000, 5000, 19000, 1500, 2500, 3500, 5500, 6500,
                                              7500, 8500, 9500, 10500, 4500, 11500, 12500, 201, 8600, 8700};

inline std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::span<const BYTE> dialogBytes(HMODULE module, WORD id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    return bytes ? std::span<const BYTE>(bytes, SizeofResource(module, found)) : std::span<const BYTE>{};
}

// A framed box for each of the core's classes that the templates name.
inline LRESULT CALLBACK standInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    EndPaint(hwnd, &ps);
    return 0;
}

inline void registerStandIns() {
    for (const char16_t* name : {u"DORVAXC_4_0_1_13_IMAGE", u"DORVAXC_4_0_1_13_SPINNER"}) {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = standInProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}

inline INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
inline LRESULT CALLBACK plainFrame(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        InitTrackedHandles();
        root_.installPackageFiles();
        library_ = LoadLibraryW(kLibraryPath);
        ASSERT_NE(library_, nullptr);
        self_ = GetModuleHandleW(nullptr);
        registerStandIns();
        WNDCLASSW wc{};
        wc.lpfnWndProc = plainFrame;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = u"TemplateTestFrame";
        RegisterClassW(&wc);
    }
    void TearDown() override {
        if (frame_) DestroyWindow(frame_);
        pump();
        FreeTrackedHandles();
        if (library_) FreeLibrary(library_);
        DeleteTrackedHandles();
        ReleasePool();
    }
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // A frame (the sheet's stand-in) sized to hold the page, or null for a
    // dialog's owner.
    HWND makeFrame(int width, int height) {
        frame_ = CreateWindowExW(0, u"TemplateTestFrame", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                 nullptr, nullptr, nullptr);
        return frame_;
    }
    // The empty window made from a template copy, shown as a page is in its
    // sheet (child pages fill the frame) or as the dialog itself.
    HWND openCopy(HMODULE module, WORD id, TemplateCopy& copy) {
        LoadTemplateCopy(&copy, module, MAKEINTRESOURCEW(id), 0);
        if (copy.dialogTemplate == nullptr) return nullptr;
        const bool page = (copy.dialogTemplate->style & WS_CHILD) != 0;
        HWND parent = page ? makeFrame(10, 10) : nullptr;
        HWND window = CreateDialogIndirectParamW(module, copy.dialogTemplate, parent, quietDialog, 0);
        if (window == nullptr) return nullptr;
        if (page) {
            SetWindowLongW(window, GWL_STYLE,
                           (GetWindowLongW(window, GWL_STYLE) & ~static_cast<LONG>(WS_CAPTION | WS_DISABLED)) | WS_VISIBLE);
            RECT r{0, 0, copy.dialogTemplate->cx, copy.dialogTemplate->cy};
            MapDialogRect(window, &r);
            SetWindowPos(window, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_FRAMECHANGED);
            SetWindowPos(parent, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOMOVE);
        } else {
            frame_ = window;
        }
        return window;
    }
    void show() {
        ShowWindow(frame_, SW_SHOW);
        pump();
        UpdateWindow(frame_);
    }

    dxtest::MachineRoot root_;
    HMODULE library_ = nullptr;
    HMODULE self_ = nullptr;
    HWND frame_ = nullptr;
};

}  // namespace uic::test
