/*
 * Loads icons, cursors and bitmaps from the test module's own resources, from files and from the
 * system's set, then checks single pixels, hot spots and error codes. Every pixel check goes
 * through pixelsOf, which turns a bitmap into rows where pixel (x, y) is at y * width + x. The
 * file tests make their input from the same resources: resource finds the bytes, bitmapFile and
 * iconFile put file headers around them, and writeFile stores the result where LoadImageW opens it
 * as C:\images. Those tests construct a MachineRoot before they write anything, because writeFile
 * asks for the machine root's path.
 */
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "dx/paths.h"
#include "dxtest/root.h"

namespace {

// The pixels of a bitmap as 32-bpp top-down rows.
std::vector<DWORD> pixelsOf(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for the top row first; with a positive one the rows would
    // come bottom-up and each index in the tests would hit the wrong row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // Rows of 32-bit pixels need no padding, so width * height elements are exactly what GetDIBits
    // fills: 32 for the 8 by 4 bitmap.
    std::vector<DWORD> out(static_cast<size_t>(width) * height);
    HDC dc = CreateCompatibleDC(nullptr);
    // The check is an EXPECT because ASSERT macros return without a value and cannot stand in a
    // function that returns one. After a failure the caller still gets a vector of the right size.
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
    // A pixel reads as 0xRRGGBB once the mask drops the top byte, so this is pure red. The index
    // 16 * 32 + 16 is 528.
    EXPECT_EQ(colour[16 * 32 + 16] & 0xffffff, 0xff0000u);  // the 32-pixel image: its centre
    EXPECT_EQ(mask[16 * 32 + 16] & 0xffffff, 0u);           // opaque
    EXPECT_EQ(mask[1 * 32 + 1] & 0xffffff, 0xffffffu);      // its border is transparent
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The explicit 16 by 16 size must pick the group's other image, whose centre is blue. Without
    // LR_SHARED the handle belongs to the test, so it is destroyed below, while the one from
    // LoadIconW is shared and is left alone.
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
    // The hot spot's two coordinates differ, so swapping x and y would be noticed.
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 5u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(ModuleImages, ABitmapResourceKeepsItsPixels) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(12));
    ASSERT_NE(bitmap, nullptr);
    auto pixels = pixelsOf(bitmap, 8, 4);
    // Red grows with x, green with y, and blue is fixed, so a flipped row order or swapped
    // channels changes the result. At x = 7, y = 3 the value is 210, 180, 7, or 0xD2B407.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[static_cast<size_t>(y) * 8 + x] & 0xffffff, static_cast<DWORD>((x * 30) << 16 | (y * 60) << 8 | 7))
                << x << "," << y;
    DeleteObject(bitmap);
    // The last error is cleared first so that a nonzero value afterwards must come from the failed
    // load.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(99)), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

// Returns a view of the bytes inside the loaded module, with no copy to free; an id that is not
// found gives an empty span.
std::span<const BYTE> resource(WORD id, LPCWSTR type) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(id), type);
    if (!info) return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(self, info))), SizeofResource(self, info)};
}

// Writes the low byte first, as the file formats want: 0x1234 becomes 34 12. put32 builds on this
// by writing the low half first.
void put16(std::vector<BYTE>& out, unsigned v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void put32(std::vector<BYTE>& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Files in the machine root, written as an image editor writes them.
void writeFile(const std::string& name, const std::vector<BYTE>& bytes) {
    // The directory "c" under the machine root is what the tests open as drive C:.
    std::filesystem::path dir = std::filesystem::path(dx::machineRoot()) / "c" / "images";
    std::filesystem::create_directories(dir);
    // Opening truncates an existing file, so the shorter cuts can be written repeatedly under one
    // name. The stream is a temporary, so the file is closed before the function returns and the
    // loader sees all of it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A .bmp of the test bitmap: the file header, then the packed DIB.
std::vector<BYTE> bitmapFile() {
    auto dib = resource(12, RT_BITMAP);
    std::vector<BYTE> out{'B', 'M'};
    put32(out, static_cast<unsigned>(14 + dib.size()));
    put32(out, 0);
    // The pixels start after the 14-byte file header and the info header, whose size is in the
    // DIB's first bytes. A 40-byte info header gives 54.
    unsigned bits = 14 + (dib[0] | dib[1] << 8);  // no colours: a 24-bit DIB
    put32(out, bits);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// An .ico of the test icon's group: its directory with offsets, then the images.
std::vector<BYTE> iconFile() {
    auto group = resource(10, RT_GROUP_ICON);
    size_t count = group[4] | group[5] << 8;
    std::vector<BYTE> out(group.begin(), group.begin() + 6);
    std::vector<BYTE> images;
    // A group entry has 14 bytes and a file entry 16, because the 2-byte resource id at its end
    // becomes a 4-byte offset. The images start after the header and all entries: at 6 + 2 * 16 =
    // 38 for two images.
    size_t offset = 6 + count * 16;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = group.data() + 6 + i * 14;
        auto image = resource(static_cast<WORD>(entry[12] | entry[13] << 8), RT_ICON);
        out.insert(out.end(), entry, entry + 8);
        put32(out, static_cast<unsigned>(image.size()));
        // The bytes gathered so far give this image's position, so the offset has to be written
        // before the image is appended.
        put32(out, static_cast<unsigned>(offset + images.size()));
        images.insert(images.end(), image.begin(), image.end());
    }
    out.insert(out.end(), images.begin(), images.end());
    return out;
}

TEST(FileImages, BitmapsAndIconsLoadFromFiles) {
    dxtest::MachineRoot root;
    std::vector<BYTE> bmp = bitmapFile(), ico = iconFile();
    writeFile("test.bmp", bmp);
    writeFile("test.ico", ico);
    // Zero sizes without LR_DEFAULTSIZE keep the bitmap's own size, which is why the comparison
    // below can read it as 8 by 4.
    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, u"C:\\images\\test.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    HBITMAP fromResource = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(12));
    EXPECT_EQ(pixelsOf(bitmap, 8, 4), pixelsOf(fromResource, 8, 4));
    DeleteObject(bitmap);
    DeleteObject(fromResource);
    // With LR_DEFAULTSIZE, zero sizes mean the system's icon size, so the 32-pixel image with the
    // red centre is expected.
    auto icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\images\\test.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(pixelsOf(info.hbmColor, 32, 32)[16 * 32 + 16] & 0xffffff, 0xff0000u);
    EXPECT_TRUE(DestroyIcon(icon));
    auto small = static_cast<HICON>(LoadImageW(nullptr, u"C:\\images\\test.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(GetIconInfo(small, &info));
    EXPECT_EQ(pixelsOf(info.hbmColor, 16, 16)[8 * 16 + 8] & 0xffffff, 0x0000ffu);
    EXPECT_TRUE(DestroyIcon(small));
}

TEST(FileImages, MissingBrokenAndMismatchedFilesFail) {
    dxtest::MachineRoot root;
    struct Case {
        const char16_t* path;
        UINT type;
        DWORD error;
    } cases[] = {
        {u"C:\\images\\none.bmp", IMAGE_BITMAP, ERROR_FILE_NOT_FOUND},
        {u"C:\\images\\short.bmp", IMAGE_BITMAP, ERROR_INVALID_DATA},
        {u"C:\\images\\short.ico", IMAGE_ICON, ERROR_INVALID_DATA},
        {u"C:\\images\\test.bmp", IMAGE_ICON, ERROR_INVALID_DATA},
        {u"C:\\images\\test.ico", IMAGE_CURSOR, ERROR_INVALID_DATA},
        {u"C:\\..\\..\\outside.bmp", IMAGE_BITMAP, ERROR_PATH_NOT_FOUND},
    };
    std::vector<BYTE> bmp = bitmapFile(), ico = iconFile();
    writeFile("test.bmp", bmp);
    writeFile("test.ico", ico);
    // Every cut of the files fails cleanly.
    for (size_t n = 0; n < bmp.size(); n += 7) {
        // The cuts start at zero bytes, so an empty file is tried too, and stop short of the full
        // size, so the whole file is not.
        writeFile("short.bmp", std::vector<BYTE>(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(LoadImageW(nullptr, u"C:\\images\\short.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << n;
    }
    for (size_t n = 0; n < ico.size(); n += 97) {
        writeFile("short.ico", std::vector<BYTE>(ico.begin(), ico.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(LoadImageW(nullptr, u"C:\\images\\short.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << n;
    }
    // The short files still hold the last cut from the loops above, so the loops must run before
    // this table is checked.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, c.path, c.type, 0, 0, LR_LOADFROMFILE), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path, c.path + 20);
    }
}

TEST(SystemImages, TheSystemBitmapsAreTheFrameControlsGlyphs) {
    struct Case {
        WORD id;
        int width, height;
        int x, y;
        DWORD colour;  // a pixel of the glyph
    } cases[] = {
        {OBM_CLOSE, 32, 14, 7, 6, 0xFFFFFF},       // the long bar of the window's control-menu box
        {OBM_CLOSE, 32, 14, 16 + 4, 5, 0x000000},  // the short bar's outline in the document window's half
        {OBM_UPARROW, 16, 16, 7, 6, 0x000000},     // the arrow's point
        {OBM_DNARROWI, 16, 16, 4, 6, 0x808080},    // grey when inactive
        {OBM_CHECK, 16, 16, 10, 4, 0x000000},      // the check mark
        {OBM_CHECKBOXES, 52, 39, 13 + 6, 6, 0x000000},  // the second box of the first row is checked
        {OBM_BTNCORNERS, 8, 8, 1, 0, 0x000000},          // the frame beside the top-left corner
    };
    for (const Case& c : cases) {
        // A null module selects the system's own bitmaps. The sheets hold several glyphs side by
        // side, hence sums such as 16 + 4 for the right half of the close bitmap and 13 + 6 for
        // the second 13-pixel check box.
        HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr) << c.id;
        auto pixels = pixelsOf(bitmap, c.width, c.height);
        EXPECT_EQ(pixels[static_cast<size_t>(c.y) * static_cast<size_t>(c.width) + static_cast<size_t>(c.x)] & 0xffffff, c.colour) << c.id;
        const DWORD corner = c.id == OBM_CHECKBOXES ? 0x808080u : (c.id == OBM_BTNCORNERS || c.id == OBM_CLOSE) ? 0xD4D0C8u : 0xffffffu;
        EXPECT_EQ(pixels[0] & 0xffffff, corner) << c.id;  // a lit edge, a box's shadow, a menu glyph's white, the face
        DeleteObject(bitmap);
    }
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(32000)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
