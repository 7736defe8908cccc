// Reading regions back: GetRgnBox and GetRegionData, checked against the
// regions the calls made and through ExtCreateRegion's reading of the bytes.
#include "win/errors.h"
#include "win/gdi.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Regions are made with CreateRectRgn and CombineRgn, read back, and compared with boxes, shapes
// and rectangles worked out by hand. The data test also feeds the bytes to ExtCreateRegion and
// expects an equal region and equal bytes. Handles are deleted at the end of each test, and a
// deleted one is then used to check the failure path.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The region's RGNDATA bytes, through the size query.
std::vector<BYTE> dataOf(HRGN h) {
    DWORD size = GetRegionData(h, 0, nullptr);
    EXPECT_GE(size, sizeof(RGNDATAHEADER));
    std::vector<BYTE> bytes(size);
    // A buffer of just the size asked for must be enough, and the answer must be that size again.
    EXPECT_EQ(GetRegionData(h, size, reinterpret_cast<LPRGNDATA>(bytes.data())), size);
    return bytes;
}

TEST(RegionQueries, TheBoxAndShapeOfEachKindOfRegion) {
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    // The corners are given bottom right first; the box must still come back as 10,20-30,40.
    HRGN simple = CreateRectRgn(30, 40, 10, 20);
    HRGN two = CreateRectRgn(0, 0, 10, 10);
    HRGN other = CreateRectRgn(20, 5, 30, 15);
    ASSERT_TRUE(empty && simple && two && other);
    // The two rectangles lie apart, at x 0 to 10 and 20 to 30, so the union is complex and its box
    // spans the gap: 0,0-30,15.
    ASSERT_EQ(CombineRgn(two, two, other, RGN_OR), COMPLEXREGION);
    struct Case {
        HRGN region;
        int shape;
        RECT box;
    };
    const Case cases[] = {
        {empty, NULLREGION, {0, 0, 0, 0}},
        {simple, SIMPLEREGION, {10, 20, 30, 40}},
        {two, COMPLEXREGION, {0, 0, 30, 15}},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the zeros for the empty region were really written.
        RECT box{-1, -1, -1, -1};
        EXPECT_EQ(GetRgnBox(c.region, &box), c.shape);
        EXPECT_TRUE(sameRect(box, c.box)) << box.left << "," << box.top << "-" << box.right << "," << box.bottom;
    }
    RECT box{};
    EXPECT_EQ(GetRgnBox(simple, nullptr), ERROR);
    for (HRGN h : {empty, simple, two, other}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetRgnBox(simple, &box), ERROR);  // deleted
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(RegionQueries, RegionDataIsTheHeaderAndTheBandsRectangles) {
    HRGN h = CreateRectRgn(0, 0, 10, 10);
    HRGN other = CreateRectRgn(5, 5, 15, 15);
    ASSERT_TRUE(h && other);
    // The squares share 5,5-10,10, which XOR removes. That leaves one rectangle in rows 0 to 5,
    // two in rows 5 to 10 and one in rows 10 to 15: four in all.
    ASSERT_EQ(CombineRgn(h, h, other, RGN_XOR), COMPLEXREGION);
    std::vector<BYTE> bytes = dataOf(h);
    ASSERT_EQ(bytes.size(), sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
    RGNDATAHEADER header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.dwSize, sizeof(RGNDATAHEADER));
    EXPECT_EQ(header.iType, DWORD(RDH_RECTANGLES));
    EXPECT_EQ(header.nCount, 4u);
    EXPECT_EQ(header.nRgnSize, 4 * sizeof(RECT));
    EXPECT_TRUE(sameRect(header.rcBound, RECT{0, 0, 15, 15}));
    // Bands top down, each left to right.
    const RECT expected[] = {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}};
    for (size_t i = 0; i < 4; ++i) {
        RECT r{};
        std::memcpy(&r, bytes.data() + sizeof header + i * sizeof r, sizeof r);
        EXPECT_TRUE(sameRect(r, expected[i])) << i;
    }

    // The bytes make the same region again.
    HRGN again = ExtCreateRegion(nullptr, DWORD(bytes.size()), reinterpret_cast<const RGNDATA*>(bytes.data()));
    ASSERT_NE(again, nullptr);
    // XOR of two equal regions leaves nothing. The result overwrites other, which is no longer
    // needed.
    EXPECT_EQ(CombineRgn(other, again, h, RGN_XOR), NULLREGION);
    EXPECT_EQ(dataOf(again), bytes);

    // Too few bytes, or no region, answer 0; more than enough answer the count given.
    std::vector<BYTE> room(bytes.size() + 8);
    SetLastError(0);
    EXPECT_EQ(GetRegionData(h, DWORD(bytes.size() - 1), reinterpret_cast<LPRGNDATA>(room.data())), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The data takes 96 bytes and the buffer has 104; the answer is 104, not the bytes used.
    EXPECT_EQ(GetRegionData(h, DWORD(room.size()), reinterpret_cast<LPRGNDATA>(room.data())), DWORD(room.size()));
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    std::vector<BYTE> nothing = dataOf(none);
    // An empty region still has a header, with no rectangles after it.
    ASSERT_EQ(nothing.size(), sizeof(RGNDATAHEADER));
    std::memcpy(&header, nothing.data(), sizeof header);
    EXPECT_EQ(header.nCount, 0u);
    EXPECT_TRUE(sameRect(header.rcBound, RECT{0, 0, 0, 0}));
    for (HRGN r : {h, other, again, none}) EXPECT_TRUE(DeleteObject(r));
    // With a deleted handle even the size query answers 0, so 0 can't be mistaken for an empty
    // region's size.
    EXPECT_EQ(GetRegionData(h, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
