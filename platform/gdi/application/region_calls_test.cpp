// The GDI region calls and the clip calls on a printer DC, against hand
// tables.
#include "clip_state.h"
#include "engine/region_testing.h"
#include "memory_dc.h"
#include "printer_dc.h"
#include "printer_fixture.h"
#include "region_object.h"

#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <cstring>
#include <vector>

using namespace dxgdi_test;
using dx::gdi::Region;
using dx::gdi::regionOf;

namespace {

Region regionBehind(HRGN h) {
    // Answers a copy, so a region read earlier does not change when the test later combines into
    // its handle. A bad handle fails the test but still yields an empty region to compare.
    auto object = dx::gdi::regionGet(h);
    EXPECT_NE(object, nullptr);
    return object ? object->region : Region();
}

TEST(RegionCalls, CombineAnswersTheShapeAndKeepsTheDestinationOnError) {
    HRGN a = CreateRectRgn(10, 10, 0, 0);  // corners in any order
    const RECT shifted{5, 5, 15, 15};
    HRGN b = CreateRectRgnIndirect(&shifted);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    ASSERT_TRUE(a && b && out);
    EXPECT_TRUE(regionBehind(a) == Region(RECTL{0, 0, 10, 10}));
    EXPECT_TRUE(regionBehind(out).empty());
    struct Case {
        int mode;
        int answer;
        std::vector<RECTL> expected;
    };
    // a is (0, 0)-(10, 10) and b is (5, 5)-(15, 15), sharing (5, 5)-(10, 10). RGN_DIFF therefore
    // leaves a's top five rows at full width and, below them, its left five columns; RGN_XOR adds
    // the matching two pieces of b.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
        {RGN_OR, COMPLEXREGION, {{0, 0, 10, 10}, {5, 5, 15, 15}}},
        {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        // RGN_COPY gets no second source, which shows that the handle is not looked up in that
        // mode.
        EXPECT_EQ(CombineRgn(out, a, c.mode == RGN_COPY ? nullptr : b, c.mode), c.answer) << c.mode;
        EXPECT_TRUE(regionBehind(out) == regionOf(c.expected)) << c.mode;
    }
    EXPECT_EQ(CombineRgn(out, a, b, RGN_DIFF), COMPLEXREGION);
    // Also leaves out empty, the known state that the two failing calls below must not disturb.
    EXPECT_EQ(CombineRgn(out, out, out, RGN_DIFF), NULLREGION);  // the destination may be a source
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);
    EXPECT_TRUE(regionBehind(out).empty());  // unchanged
    EXPECT_EQ(CreateRectRgn(0, 0, 1 << 27, 5), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    for (HRGN h : {a, b, out}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(CombineRgn(a, b, b, RGN_OR), ERROR);  // deleted
}

TEST(RegionCalls, APolygonRegionHoldsThePixelsWhoseCentresItCovers) {
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN h = CreatePolygonRgn(triangle, 3, ALTERNATE);
    ASSERT_NE(h, nullptr);
    // The slanted edge is the line x + y = 10. In row 0 the centre of pixel 9 is (9.5, 0.5),
    // exactly on it, and that pixel still belongs to the region; the centre of pixel 10 lies
    // beyond. Each row down loses one pixel.
    std::vector<RECTL> rows;  // row y has the pixels 0 .. 9 - y: the slanted edge is a right edge
    for (LONG y = 0; y < 10; ++y) rows.push_back(RECTL{0, y, 10 - y, y + 1});
    EXPECT_TRUE(regionBehind(h) == regionOf(rows));
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(CreatePolygonRgn(triangle, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(triangle, 3, 7), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The count is given apart from the rectangles so that a test can write a header that does not
// match its data. The size and bounds fields stay zero, and ExtCreateRegion is expected to accept
// that.
std::vector<BYTE> rgnData(const std::vector<RECTL>& rectangles, DWORD count) {
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count, 0, {0, 0, 0, 0}};
    std::vector<BYTE> bytes(sizeof header + rectangles.size() * sizeof(RECTL));
    std::memcpy(bytes.data(), &header, sizeof header);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!rectangles.empty()) std::memcpy(bytes.data() + sizeof header, rectangles.data(), rectangles.size() * sizeof(RECTL));
    return bytes;
}

TEST(RegionCalls, ExtCreateRegionChecksItsBytes) {
    std::vector<BYTE> two = rgnData({{0, 0, 10, 10}, {20, 0, 30, 10}}, 2);
    const auto* data = reinterpret_cast<const RGNDATA*>(two.data());
    HRGN h = ExtCreateRegion(nullptr, DWORD(two.size()), data);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(regionBehind(h) == regionOf({{0, 0, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_TRUE(DeleteObject(h));
    // Maps x to 2x + 1 and y to 2y, so the span 0 to 10 becomes 1 to 21 and 20 to 30 becomes 41 to
    // 61, while the height grows from 10 to 20.
    XFORM doubled{2, 0, 0, 2, 1, 0};
    h = ExtCreateRegion(&doubled, DWORD(two.size()), data);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(regionBehind(h) == regionOf({{1, 0, 21, 20}, {41, 0, 61, 20}}));
    EXPECT_TRUE(DeleteObject(h));
    SetLastError(0);
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(two.size() - 1), data), nullptr);  // the count and the size disagree
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Only the header is really there. The claimed 4194305 rectangles of 16 bytes would fit in the
    // claimed buffer size, so the count itself has to be refused before any rectangle is read.
    std::vector<BYTE> many = rgnData({}, (1u << 22) + 1);
    EXPECT_EQ(ExtCreateRegion(nullptr, 0xffffffffu, reinterpret_cast<const RGNDATA*>(many.data())), nullptr);
    XFORM flat{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(ExtCreateRegion(&flat, DWORD(two.size()), data), nullptr);  // a singular transform
    EXPECT_EQ(ExtCreateRegion(nullptr, 100, nullptr), nullptr);
}

// Runs each test on a fresh printer DC and keeps the object behind the handle, so that a test can
// compare the clip state itself and not just the answers of the calls.
class ClipCallsTest : public PrinterDcTest {
protected:
    void SetUp() override {
        PrinterDcTest::SetUp();
        dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        printer = dx::gdi::printerDcGet(dc);
        ASSERT_NE(printer, nullptr);
        SURFOBJ* so = printer->surface();
        page = RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
        ASSERT_GT(page.right, 100);
    }
    void TearDown() override {
        // The test's own reference goes first, so that it does not keep the printer DC alive past
        // DeleteDC and the base TearDown.
        printer.reset();
        EXPECT_TRUE(DeleteDC(dc));
        PrinterDcTest::TearDown();
    }
    // The clip cut to the page; with no clip set this is the whole page.
    Region visibleClip() { return printer->state.clip.visible(page); }
    HDC dc = nullptr;
    std::shared_ptr<dx::gdi::PrinterDc> printer;
    RECTL page{};
};

TEST_F(ClipCallsTest, SelectClipRgnCopiesAndAnEmptyRegionClipsEverything) {
    HRGN r = CreateRectRgn(10, 20, 30, 40);
    EXPECT_EQ(SelectClipRgn(dc, r), SIMPLEREGION);
    HRGN other = CreateRectRgn(0, 0, 5, 5);
    CombineRgn(r, other, nullptr, RGN_COPY);  // the clip is a copy: changing the region later leaves it
    EXPECT_TRUE(visibleClip() == Region(RECTL{10, 20, 30, 40}));
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(SelectClipRgn(dc, empty), NULLREGION);
    RECTL object{0, 0, 50, 50};
    EXPECT_TRUE(dx::gdi::clipForCall(printer->state.clip, page, &object).drawsNothing());
    // A null region is not an empty one: with RGN_COPY it removes the clip and the whole page
    // shows again, while RGN_AND below has nothing to combine with and fails.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(visibleClip() == Region(page));
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(ExtSelectClipRgn(dc, r, RGN_COPY), SIMPLEREGION);
    HRGN apart = CreateRectRgn(30, 0, 40, 5);  // r is (0, 0)-(5, 5) by now
    EXPECT_EQ(ExtSelectClipRgn(dc, apart, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(SelectObject(dc, empty)), UINT_PTR(NULLREGION));  // SelectObject clips too
    for (HRGN h : {r, other, empty, apart}) EXPECT_TRUE(DeleteObject(h));  // a clip holds no region
}

TEST_F(ClipCallsTest, IntersectClipRectTakesLogicalUnitsAndSaveDcKeepsTheClip) {
    // The origin puts logical (0, 0) on pixel (100, 50), so the first rectangle covers x 100 to
    // 110. The later one, 20 to 30, lands on 120 to 130 and shares nothing with it.
    ASSERT_TRUE(SetViewportOrgEx(dc, 100, 50, nullptr));
    // uniq changes with the clip and comes back with RestoreDC, so equal values mean the same
    // clip.
    ULONG before = printer->state.clip.uniq;
    int level = SaveDC(dc);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 10, 20), SIMPLEREGION);
    EXPECT_TRUE(visibleClip() == Region(RECTL{100, 50, 110, 70}));
    EXPECT_NE(printer->state.clip.uniq, before);
    EXPECT_EQ(IntersectClipRect(dc, 20, 0, 30, 20), NULLREGION);  // outside the first: nothing left
    ASSERT_TRUE(RestoreDC(dc, level));
    EXPECT_TRUE(visibleClip() == Region(page));
    EXPECT_EQ(printer->state.clip.uniq, before);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1 << 28, 10), ERROR);
}

// Writes the figure straight into the DC's path in device pixels and marks it closed, the only
// state from which a region can be taken.
void closedSquare(dx::gdi::DcPath& path, LONG l, LONG t, LONG r, LONG b) {
    dx::gdi::rectanglePath(path.figures, l, t, r, b);
    path.state = dx::gdi::DcPath::State::Closed;
}

TEST_F(ClipCallsTest, PathsBecomeRegionsAndClipsAndAreUsedUp) {
    EXPECT_EQ(PathToRegion(dc), nullptr);  // no path
    closedSquare(printer->state.path, 10, 10, 40, 30);
    HRGN h = PathToRegion(dc);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(regionBehind(h) == Region(RECTL{10, 10, 40, 30}));
    EXPECT_EQ(printer->state.path.state, dx::gdi::DcPath::State::None);
    EXPECT_TRUE(DeleteObject(h));

    // This clip ends at x = 20 and the path covers (10, 10)-(40, 30), so the intersection further
    // down is (10, 10)-(20, 30).
    ASSERT_EQ(IntersectClipRect(dc, 0, 0, 20, 100), SIMPLEREGION);
    closedSquare(printer->state.path, 10, 10, 40, 30);
    // Mode 0 is refused before the path is touched, which is why the next call still finds it.
    EXPECT_FALSE(SelectClipPath(dc, 0));
    EXPECT_TRUE(SelectClipPath(dc, RGN_AND));
    EXPECT_TRUE(visibleClip() == Region(RECTL{10, 10, 20, 30}));
    EXPECT_FALSE(SelectClipPath(dc, RGN_AND));  // the path went with the first
}

// A memory DC's clip reaches the bitmap selected into it, as a printer DC's
// reaches its page: with no clip yet, combining starts from the whole bitmap.
TEST(MemoryDcClips, ReachTheSelectedBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = CreateBitmap(40, 30, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto memory = dx::gdi::memoryDcGet(dc);
    ASSERT_NE(memory, nullptr);
    const RECTL whole{0, 0, 40, 30};
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 20, 20), SIMPLEREGION);
    EXPECT_TRUE(memory->state.clip.visible(whole) == Region(RECTL{10, 10, 20, 20}));
    // Removes the clip, so that the combination below starts again from the whole bitmap and not
    // from the rectangle above.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    // Reaches past the bitmap's right edge at 40, so only x 35 to 40 may be left of it.
    HRGN across = CreateRectRgn(35, 0, 60, 10);
    EXPECT_EQ(ExtSelectClipRgn(dc, across, RGN_AND), SIMPLEREGION);
    EXPECT_TRUE(memory->state.clip.visible(whole) == Region(RECTL{35, 0, 40, 10}));
    EXPECT_TRUE(DeleteObject(across));
    // The first bitmap is put back so that the test's own is no longer selected in a DC when it is
    // deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
