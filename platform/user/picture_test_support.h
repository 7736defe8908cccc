// Pictures as the window system's tests take them: the folder for people to
// look at, and the pixels of a top-level window's surface.
#pragma once

#include "win/bitmaps.h"
#include "win/gdi.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace dx::user::test {

namespace fs = std::filesystem;

// Where pictures for people to look at go: build/test-output.
inline fs::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "dxuser-test-output";
    fs::create_directories(dir);
    return dir;
}

// The pixels of a top-level window's surface, as GetDIBits reads them (0x00RRGGBB).
struct Pixels {
    int width = 0, height = 0;
    std::vector<DWORD> argb;
    DWORD at(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF; }
    DWORD at(POINT p) const { return at(p.x, p.y); }
};

inline BITMAPINFO topDown(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

inline Pixels surfacePixels(HWND window) {
    HDC dc = GetWindowDC(window);
    auto surface = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    RECT r;
    GetWindowRect(window, &r);
    Pixels out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    BITMAPINFO info = topDown(out.width, out.height);
    out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    EXPECT_EQ(GetDIBits(dc, surface, 0, static_cast<UINT>(out.height), out.argb.data(), &info, DIB_RGB_COLORS), out.height);
    ReleaseDC(window, dc);
    return out;
}

// A control's rectangle in its top-level window's pixels.
inline RECT placeOf(HWND control) {
    RECT r, top;
    GetWindowRect(control, &r);
    GetWindowRect(GetAncestor(control, GA_ROOT), &top);
    OffsetRect(&r, -top.left, -top.top);
    return r;
}

}  // namespace dx::user::test
