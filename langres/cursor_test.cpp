// The watermark preview's two cursors in DORVAXL.DLL: their groups and
// images as bytes, loaded through the window system, and drawn as the UI
// control core's hands 201 and 200 are (pictures in test-output/).
#include "library_test_support.h"

#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using langres::test::LanguageLibrary;
using langres::test::resourceBytes;

// A row ties one cursor group to the image it must name, to the core's group it must equal, and to
// the file its drawing is saved in. The tests run over all rows, so a new cursor needs only a new
// row here.
struct Cursor {
    WORD group;
    WORD image;
    WORD coreGroup;  // the same hand in the UI control core
    const char* picture;
};
// The numbers run crosswise: 19000 matches the core's 201, and 19001 matches 200.
constexpr Cursor kCursors[] = {{19000, 1, 201, "langres-cursor-19000-raised.png"}, {19001, 2, 200, "langres-cursor-19001-pressing.png"}};

// Low byte first, without a bounds check; the layout test asserts the sizes before it reads.
WORD word(std::span<const BYTE> b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }
DWORD dword(std::span<const BYTE> b, size_t at) { return word(b, at) | DWORD{word(b, at + 2)} << 16; }

// Adds the core library to the base fixture, so that both sets of cursors can be compared within
// one test.
class Cursors : public LanguageLibrary {
protected:
    void SetUp() override {
        LanguageLibrary::SetUp();
        core_ = LoadLibraryW(langres::test::kCorePath);
        ASSERT_NE(core_, nullptr) << "last error " << GetLastError();
    }
    void TearDown() override {
        // TearDown also runs after a failed load in SetUp, when there is nothing to free. The core
        // is released before the base fixture takes down its own part.
        if (core_) {
            EXPECT_TRUE(FreeLibrary(core_));
        }
        LanguageLibrary::TearDown();
    }
    HMODULE core_ = nullptr;
};

TEST_F(Cursors, EachGroupHoldsOneMonochromeCursorWithItsHotSpot) {
    for (const Cursor& c : kCursors) {
        SCOPED_TRACE(c.group);
        auto group = resource(MAKEINTRESOURCEW(c.group), RT_GROUP_CURSOR);
        ASSERT_TRUE(group);
        EXPECT_NE(FindResourceExW(module_, RT_GROUP_CURSOR, MAKEINTRESOURCEW(c.group), 0x409), nullptr);
        EXPECT_NE(FindResourceExW(module_, RT_CURSOR, MAKEINTRESOURCEW(c.image), 0x409), nullptr);
        // A header of 6 bytes and one entry of 14; the fixed offsets below depend on this size.
        ASSERT_EQ(group->size(), 6u + 14u);
        EXPECT_EQ(word(*group, 0), 0);
        EXPECT_EQ(word(*group, 2), 2) << "a cursor group";
        EXPECT_EQ(word(*group, 4), 1);
        EXPECT_EQ(word(*group, 6), 32) << "width";
        EXPECT_EQ(word(*group, 8), 64) << "height of both masks";
        EXPECT_EQ(word(*group, 10), 1) << "planes";
        EXPECT_EQ(word(*group, 12), 1) << "bits per pixel";
        // The entry's byte count covers the whole image resource: 4 for the hot spot, 40 for the
        // header, 8 for two colours and twice 128 for the masks.
        EXPECT_EQ(dword(*group, 14), 308u);
        // The entry's last word is the number of the RT_CURSOR resource, which links the group to
        // its image.
        EXPECT_EQ(word(*group, 18), c.image);

        auto image = resource(MAKEINTRESOURCEW(c.image), RT_CURSOR);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), 308u) << "hot spot, header, two colours, XOR and AND masks";
        // A cursor image begins with its hot spot, x and then y, ahead of the bitmap header.
        EXPECT_EQ(word(*image, 0), 5);
        EXPECT_EQ(word(*image, 2), 2);
        // Skips those four bytes, so the offsets below count from the start of the bitmap header.
        auto info = image->subspan(4);
        EXPECT_EQ(dword(info, 0), 40u);
        EXPECT_EQ(dword(info, 4), 32u);
        EXPECT_EQ(dword(info, 8), 64u) << "biHeight counts both masks";
        EXPECT_EQ(word(info, 12), 1);
        EXPECT_EQ(word(info, 14), 1);
        EXPECT_EQ(dword(info, 32), 2u) << "two colours";
        EXPECT_EQ(dword(info, 40), 0x000000u);
        EXPECT_EQ(dword(info, 44), 0xFFFFFFu);
        // Each mask has 32 rows of 32 bits, or 4 bytes a row, which makes 128. The sum is 304, the
        // 308 bytes less the hot spot.
        EXPECT_EQ(40u + 8 + 128 + 128, info.size());
    }
}

TEST_F(Cursors, AreTheCoresHandsByteForByte) {
    for (const Cursor& c : kCursors) {
        SCOPED_TRACE(c.group);
        auto coreGroup = resourceBytes(core_, MAKEINTRESOURCEW(c.coreGroup), RT_GROUP_CURSOR);
        ASSERT_TRUE(coreGroup);
        // Only the core's group number is known beforehand, so its image number is read from the
        // group's entry.
        auto coreImage = resourceBytes(core_, MAKEINTRESOURCEW(word(*coreGroup, 18)), RT_CURSOR);
        auto image = resource(MAKEINTRESOURCEW(c.image), RT_CURSOR);
        ASSERT_TRUE(coreImage);
        ASSERT_TRUE(image);
        // With both ends given, a difference in length fails as well as a difference in bytes.
        EXPECT_TRUE(std::equal(image->begin(), image->end(), coreImage->begin(), coreImage->end()));
    }
}

TEST_F(Cursors, LoadWithTheirHotSpotAndDrawAsTheCoresHands) {
    for (const Cursor& c : kCursors) {
        SCOPED_TRACE(c.group);
        HCURSOR cursor = LoadCursorW(module_, MAKEINTRESOURCEW(c.group));
        ASSERT_NE(cursor, nullptr) << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 5u);
        EXPECT_EQ(info.yHotspot, 2u);
        // GetIconInfo hands over new bitmaps that the caller must delete. A monochrome cursor has
        // no colour bitmap, hence the tests for null.
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);

        HCURSOR core = LoadCursorW(core_, MAKEINTRESOURCEW(c.coreGroup));
        ASSERT_NE(core, nullptr);
        dx::test::MemoryCanvas ours(32, 32), theirs(32, 32);
        ASSERT_TRUE(DrawIconEx(ours.dc(), 0, 0, cursor, 32, 32, 0, nullptr, DI_NORMAL));
        ASSERT_TRUE(DrawIconEx(theirs.dc(), 0, 0, core, 32, 32, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(ours.picture(), theirs.picture());
        EXPECT_EQ(ours.pixels(), theirs.pixels());
        // A black outline with white inside, the rest left as it was.
        EXPECT_GT(ours.count(0x000000), 40);
        // The canvas has 1024 pixels, so more than 512 of them must be white.
        EXPECT_GT(ours.count(0xFFFFFF), 32 * 32 / 2);
        RECT ink = ours.ink();
        EXPECT_LE(ink.left, 5);
        EXPECT_LE(ink.top, 4);
        EXPECT_TRUE(dx::saveBitmapPng(ours.bitmap(), (langres::test::outputDir() / c.picture).string()));
    }
    // Two different hands.
    dx::test::MemoryCanvas raised(32, 32), pressing(32, 32);
    DrawIconEx(raised.dc(), 0, 0, LoadCursorW(module_, MAKEINTRESOURCEW(19000)), 32, 32, 0, nullptr, DI_NORMAL);
    DrawIconEx(pressing.dc(), 0, 0, LoadCursorW(module_, MAKEINTRESOURCEW(19001)), 32, 32, 0, nullptr, DI_NORMAL);
    // The comparisons above are made pair by pair and would still pass if both groups held the
    // same hand; this one would not.
    EXPECT_NE(raised.picture(), pressing.picture());
}

}  // namespace
