#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/modules.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pixels of a bitmap as 32-bpp top-down rows.
std::vector<DWORD> pixelsOf(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> out(static_cast<size_t>(width) * height);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS), height);
    DeleteDC(dc);
    return out;
}

TEST(ModuleImages, AnIconIsTheGroupImageNearestTheSizeAsked) {
    HMODULE self = GetModuleHandleW(nullptr);
    HICON large = LoadIconW(self, MAKEINTRESOURCEW(10));
    ASSERT_NE(large, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(large, &info));
    EXPECT_TRUE(info.fIcon);
    auto colour = pixelsOf(info.hbmColor, 32, 32);
    auto mask = pixelsOf(info.hbmMask, 32, 32);
    EXPECT_EQ(colour[16 * 32 + 16] & 0xffffff, 0xff0000u);  // the 32-pixel image: its centre
    EXPECT_EQ(mask[16 * 32 + 16] & 0xffffff, 0u);           // opaque
    EXPECT_EQ(mask[1 * 32 + 1] & 0xffffff, 0xffffffu);      // its border is transparent
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    auto small = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(10), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(GetIconInfo(small, &info));
    EXPECT_EQ(pixelsOf(info.hbmColor, 16, 16)[8 * 16 + 8] & 0xffffff, 0x0000ffu);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(small));
}

TEST(ModuleImages, ACursorKeepsItsHotSpot) {
    HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(11));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 5u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(ModuleImages, ABitmapResourceKeepsItsPixels) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(12));
    ASSERT_NE(bitmap, nullptr);
    auto pixels = pixelsOf(bitmap, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[static_cast<size_t>(y) * 8 + x] & 0xffffff, static_cast<DWORD>((x * 30) << 16 | (y * 60) << 8 | 7))
                << x << "," << y;
    DeleteObject(bitmap);
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(99)), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
