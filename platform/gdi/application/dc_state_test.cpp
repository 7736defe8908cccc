/*
 * Exercises the state a printer DC carries: mapping modes, world transform, drawing modes,
 * colours, selected objects and the save stack. Each test works on a fresh DC that the fixture
 * creates before it and deletes after it, so nothing carries over between tests. Coordinates are
 * checked by sending logical points through LPtoDP and comparing with values worked out by hand
 * for a 300 pixel per inch device. Setters are checked through the previous value they return,
 * through their getters, and by showing that a refused call leaves the old state in place.
 */
#include "printer_fixture.h"

#include "win/errors.h"
#include "win/gdi.h"

#include <cmath>
#include <functional>

using namespace dxgdi_test;

namespace {

// The base fixture is set up before the DC is created and torn down after it is deleted, so the DC
// never outlives what the base provides.
class DcStateTest : public PrinterDcTest {
protected:
    void SetUp() override {
        PrinterDcTest::SetUp();
        dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use dc
        // without checking it again.
        ASSERT_NE(dc, nullptr) << GetLastError();
    }
    void TearDown() override {
        // Deletion must succeed, so a test has to leave dc alive.
        EXPECT_TRUE(DeleteDC(dc));
        PrinterDcTest::TearDown();
    }
    // The point is taken by value, so LPtoDP overwrites only the copy and the caller keeps its
    // logical point.
    POINT toDevice(POINT p) {
        EXPECT_TRUE(LPtoDP(dc, &p, 1));
        return p;
    }
    HDC dc = nullptr;
};

// The test device has 300 pixels per inch on both axes.
TEST_F(DcStateTest, MappingModesAgainstHandComputedDevicePoints) {
    struct Case {
        const char* name;
        // Runs on a DC in its default state, so it names only what differs from MM_TEXT with zero
        // origins.
        std::function<void(HDC)> setUp;
        POINT logical;
        POINT device;
    };
    // The metric and English modes have y pointing up, which is why y changes sign on the way to
    // the device. One inch is 254 units in MM_LOMETRIC, 2540 in MM_HIMETRIC, 100 in MM_LOENGLISH,
    // 1000 in MM_HIENGLISH and 1440 in MM_TWIPS, and each gives 300 pixels.
    const Case cases[] = {
        {"text", [](HDC) {}, {10, 20}, {10, 20}},
        {"lometric 1 inch", [](HDC d) { SetMapMode(d, MM_LOMETRIC); }, {254, 254}, {300, -300}},
        {"lometric 10 mm", [](HDC d) { SetMapMode(d, MM_LOMETRIC); }, {100, 100}, {118, -118}},  // 118.11
        {"himetric", [](HDC d) { SetMapMode(d, MM_HIMETRIC); }, {2540, -2540}, {300, 300}},
        {"loenglish", [](HDC d) { SetMapMode(d, MM_LOENGLISH); }, {100, -50}, {300, 150}},
        {"hienglish", [](HDC d) { SetMapMode(d, MM_HIENGLISH); }, {1000, 1}, {300, 0}},  // -0.3 -> 0
        {"hienglish half up", [](HDC d) { SetMapMode(d, MM_HIENGLISH); }, {5, -5}, {2, 2}},  // 1.5 -> 2
        {"twips", [](HDC d) { SetMapMode(d, MM_TWIPS); }, {1440, 720}, {300, -150}},
        {"anisotropic",
         [](HDC d) {
             // The mode comes first because the extents cannot be changed in the fixed modes. Then
             // x = (15 - 5) * 30 / 10 + 100 = 130 and y = (25 - 5) * -40 / 20 + 100 = 60.
             SetMapMode(d, MM_ANISOTROPIC);
             SetWindowExtEx(d, 10, 20, nullptr);
             SetViewportExtEx(d, 30, -40, nullptr);
             SetWindowOrgEx(d, 5, 5, nullptr);
             SetViewportOrgEx(d, 100, 100, nullptr);
         },
         {15, 25}, {130, 60}},
        {"isotropic shrinks y",
         [](HDC d) {
             SetMapMode(d, MM_ISOTROPIC);
             SetWindowExtEx(d, 100, 100, nullptr);
             // The window is square, so the 600 is cut to 300 and both axes scale by 3: 10 becomes
             // 30.
             SetViewportExtEx(d, 300, 600, nullptr);
         },
         {10, 10}, {30, 30}},
        {"offsets add",
         [](HDC d) {
             // The viewport origin adds up to (8, 9) and the window origin is (2, 3), so logical 0
             // lands on 0 - 2 + 8 = 6 and 0 - 3 + 9 = 6.
             OffsetViewportOrgEx(d, 7, 8, nullptr);
             OffsetViewportOrgEx(d, 1, 1, nullptr);
             OffsetWindowOrgEx(d, 2, 3, nullptr);
         },
         {0, 0}, {6, 6}},
        {"scaled extents",
         [](HDC d) {
             SetMapMode(d, MM_ANISOTROPIC);
             SetViewportExtEx(d, 4, 4, nullptr);
             // The arguments are multiplier then divisor for each axis: 4 * 3 / 2 = 6 and 4 * 1 /
             // 4 = 1. The window extent is still 1 by 1, so 10 maps to 60 and 10.
             ScaleViewportExtEx(d, 3, 2, 1, 4, nullptr);  // (6, 1)
         },
         {10, 10}, {60, 10}},
    };
    for (const Case& c : cases) {
        // Each case is undone by the restore at the end of the loop; without the pair, a mapping
        // mode or origin would leak into the next case.
        int saved = SaveDC(dc);
        c.setUp(dc);
        POINT p = toDevice(c.logical);
        EXPECT_EQ(p.x, c.device.x) << c.name;
        EXPECT_EQ(p.y, c.device.y) << c.name;
        // Only success is checked on the way back, as whole pixels lose detail: the y of 1 in
        // "hienglish" becomes device 0, which cannot return to 1.
        POINT back = p;
        EXPECT_TRUE(DPtoLP(dc, &back, 1));
        EXPECT_TRUE(RestoreDC(dc, saved));
    }
}

TEST_F(DcStateTest, IsotropicAdjustsAtEachExtentChange) {
    SetMapMode(dc, MM_ISOTROPIC);
    EXPECT_TRUE(SetWindowExtEx(dc, 100, 100, nullptr));
    EXPECT_TRUE(SetViewportExtEx(dc, 300, 600, nullptr));
    SIZE ext{};
    EXPECT_TRUE(GetViewportExtEx(dc, &ext));
    // The getter reports the extent after adjustment, not the 300 by 600 that was asked for.
    EXPECT_EQ(ext.cx, 300);
    EXPECT_EQ(ext.cy, 300);
    // A new window extent adjusts the viewport again. The scales would be 300 / 100 = 3 and 300 /
    // 50 = 6, so the larger drops to 3 and the height becomes 50 * 3 = 150.
    EXPECT_TRUE(SetWindowExtEx(dc, 100, 50, nullptr));
    EXPECT_TRUE(GetViewportExtEx(dc, &ext));
    EXPECT_EQ(ext.cx, 300);
    EXPECT_EQ(ext.cy, 150);
}

TEST_F(DcStateTest, AThirtyDegreeWorldTransform) {
    EXPECT_FALSE(SetWorldTransform(dc, nullptr));
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. For (100, 0) this gives
    // 86.6 + 100 and 50 + 50; for (0, 100) it gives -50 + 100 and 86.6 + 50.
    XFORM turn{static_cast<FLOAT>(c), static_cast<FLOAT>(s), static_cast<FLOAT>(-s), static_cast<FLOAT>(c), 100, 50};
    EXPECT_FALSE(SetWorldTransform(dc, &turn));  // GM_COMPATIBLE has no world transform
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The return value is the mode before the call, and 0 means failure.
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(SetWorldTransform(dc, &turn));
    POINT a = toDevice({100, 0});  // (186.6, 100)
    POINT b = toDevice({0, 100});  // (50, 136.6)
    EXPECT_EQ(a.x, 187);
    EXPECT_EQ(a.y, 100);
    EXPECT_EQ(b.x, 50);
    EXPECT_EQ(b.y, 137);
    // Left multiply: the scale applies first, in the unturned space.
    XFORM twice{2, 0, 0, 2, 0, 0};
    ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_LEFTMULTIPLY));
    // The scale doubles (50, 0) to (100, 0) before the turn, so the result equals point a.
    POINT d = toDevice({50, 0});
    EXPECT_EQ(d.x, 187);
    EXPECT_EQ(d.y, 100);
    // A right multiply applies last and so doubles the offsets too. (25, 0) is doubled to (50, 0),
    // turned and moved to (143.3, 75), then doubled to (286.6, 150).
    ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_RIGHTMULTIPLY));
    d = toDevice({25, 0});
    EXPECT_EQ(d.x, 287);  // (186.6, 100) * 2 = (373.2, 200), halved by the point
    EXPECT_EQ(d.y, 150);
    // Back to compatible only with the identity.
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);
    // MWT_IDENTITY ignores the matrix argument, so null is accepted here.
    EXPECT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    XFORM identity{};
    EXPECT_TRUE(GetWorldTransform(dc, &identity));
    EXPECT_EQ(identity.eM11, 1.0f);
    EXPECT_EQ(identity.eDx, 0.0f);
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST_F(DcStateTest, BadTransformsAndExtentsFailAndChangeNothing) {
    SetGraphicsMode(dc, GM_ADVANCED);
    // The determinant is 1 * 4 - 2 * 2 = 0, so the transform has no inverse and DPtoLP could not
    // work with it.
    XFORM singular{1, 2, 2, 4, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &singular));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    XFORM zero{0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ModifyWorldTransform(dc, &zero, MWT_LEFTMULTIPLY));
    // With the identity still in force and MM_TEXT selected, x passes through unchanged.
    EXPECT_EQ(toDevice({3, 4}).x, 3);

    // The extents count only in a mode that lets them be set, so the zero checks below need this
    // mode.
    SetMapMode(dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
    EXPECT_FALSE(SetViewportExtEx(dc, 10, 0, nullptr));
    // Here a divisor is zero; in the next call a multiplier is zero, which would make the extent
    // itself zero.
    EXPECT_FALSE(ScaleViewportExtEx(dc, 1, 0, 1, 1, nullptr));
    EXPECT_FALSE(ScaleWindowExtEx(dc, 0, 1, 1, 1, nullptr));
    SIZE ext{};
    EXPECT_TRUE(GetWindowExtEx(dc, &ext));
    // The 1 by 1 extent carried over from MM_TEXT shows that none of the refused calls left a
    // partial change.
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(ext.cy, 1);

    // A point beyond 2^27 device units fails whole.
    SetViewportExtEx(dc, 1000000, 1000000, nullptr);
    // The first point maps to 1,000,000 and fits; the second maps to 200,000,000, above 2^27 =
    // 134,217,728. Neither may be written back, even though the first is valid alone.
    POINT points[2] = {{1, 1}, {200, 1}};
    EXPECT_FALSE(LPtoDP(dc, points, 2));
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[1].x, 200);
    // The mapping modes run from 1 to 8, so 0 and 9 are the nearest values outside.
    EXPECT_EQ(SetMapMode(dc, 0), 0);
    EXPECT_EQ(SetMapMode(dc, 9), 0);
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
}

TEST_F(DcStateTest, ModesAndColoursTakeOnlyTheirValues) {
    // Each setter returns the old value, so the first call of each kind also pins the default of a
    // new DC. Zero reports a refused value; the raster operations run from 1 to 16.
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetROP2(dc, 17), 0);
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 3), 0);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(dc, 0), 0);
    EXPECT_EQ(SetArcDirection(dc, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
    EXPECT_EQ(SetArcDirection(dc, 3), 0);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
    FLOAT old = 0;
    EXPECT_TRUE(SetMiterLimit(dc, 4.0f, &old));
    EXPECT_EQ(old, 10.0f);
    // A miter limit below 1 is refused, and NaN must be refused too although it compares false
    // with everything.
    EXPECT_FALSE(SetMiterLimit(dc, 0.5f, nullptr));
    EXPECT_FALSE(SetMiterLimit(dc, NAN, nullptr));
    EXPECT_TRUE(GetMiterLimit(dc, &old));
    EXPECT_EQ(old, 4.0f);
    EXPECT_EQ(SetROP2(nullptr, R2_BLACK), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Colour getters fail with CLR_INVALID because 0 is a real colour, black.
    EXPECT_EQ(GetBkColor(nullptr), CLR_INVALID);
}

// Each item of the state comes back with RestoreDC, alone.
TEST_F(DcStateTest, SaveAndRestoreEachStateItem) {
    HPEN pen = CreatePen(PS_DASH, 0, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    // The change must give a value different from the default, and read folds the item into one
    // integer so that one loop can compare them all.
    struct Item {
        const char* name;
        std::function<void()> change;
        std::function<long long()> read;
    };
    // Packs x into the high half and y into the low half, so a change of either coordinate shows
    // up in a single comparison.
    auto point = [&](BOOL (*get)(HDC, LPPOINT)) {
        POINT p{};
        get(dc, &p);
        return (static_cast<long long>(p.x) << 32) ^ p.y;
    };
    auto size = [&](BOOL (*get)(HDC, LPSIZE)) {
        SIZE s{};
        get(dc, &s);
        return (static_cast<long long>(s.cx) << 32) ^ s.cy;
    };
    const Item items[] = {
        {"map mode", [&] { SetMapMode(dc, MM_TWIPS); }, [&] { return static_cast<long long>(GetMapMode(dc)); }},
        {"window origin", [&] { SetWindowOrgEx(dc, 3, 4, nullptr); }, [&] { return point(GetWindowOrgEx); }},
        {"viewport origin", [&] { SetViewportOrgEx(dc, 5, 6, nullptr); }, [&] { return point(GetViewportOrgEx); }},
        {"window extent",
         [&] {
             // The mapping mode is changed as well, since the extent would otherwise stay as it
             // was; only the extent is read back.
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 7, 8, nullptr);
         },
         [&] { return size(GetWindowExtEx); }},
        {"viewport extent",
         [&] {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetViewportExtEx(dc, 9, 10, nullptr);
         },
         [&] { return size(GetViewportExtEx); }},
        {"graphics mode", [&] { SetGraphicsMode(dc, GM_ADVANCED); }, [&] { return static_cast<long long>(GetGraphicsMode(dc)); }},
        {"world transform",
         [&] {
             // Advanced mode must come first, as compatible mode refuses a world transform.
             SetGraphicsMode(dc, GM_ADVANCED);
             XFORM x{1, 0, 0, 1, 12, 0};
             SetWorldTransform(dc, &x);
         },
         [&] {
             XFORM x{};
             GetWorldTransform(dc, &x);
             return static_cast<long long>(x.eDx);
         }},
        {"rop2", [&] { SetROP2(dc, R2_NOT); }, [&] { return static_cast<long long>(GetROP2(dc)); }},
        {"background mode", [&] { SetBkMode(dc, TRANSPARENT); }, [&] { return static_cast<long long>(GetBkMode(dc)); }},
        {"background colour", [&] { SetBkColor(dc, 0x123456); }, [&] { return static_cast<long long>(GetBkColor(dc)); }},
        {"text colour", [&] { SetTextColor(dc, 0x654321); }, [&] { return static_cast<long long>(GetTextColor(dc)); }},
        {"fill mode", [&] { SetPolyFillMode(dc, WINDING); }, [&] { return static_cast<long long>(GetPolyFillMode(dc)); }},
        {"arc direction", [&] { SetArcDirection(dc, AD_CLOCKWISE); }, [&] { return static_cast<long long>(GetArcDirection(dc)); }},
        {"miter limit", [&] { SetMiterLimit(dc, 3.0f, nullptr); },
         [&] {
             FLOAT f = 0;
             GetMiterLimit(dc, &f);
             // Scaled to keep two decimals in an integer: the default 10 reads as 1000 and the new
             // limit as 300.
             return static_cast<long long>(f * 100);
         }},
        {"brush origin", [&] { SetBrushOrgEx(dc, 2, 3, nullptr); }, [&] { return point(GetBrushOrgEx); }},
        {"pen", [&] { SelectObject(dc, pen); },
         [&] { return static_cast<long long>(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_PEN))); }},
        {"brush", [&] { SelectObject(dc, brush); },
         [&] { return static_cast<long long>(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_BRUSH))); }},
        {"font", [&] { SelectObject(dc, GetStockObject(ANSI_FIXED_FONT)); },
         [&] { return static_cast<long long>(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_FONT))); }},
    };
    for (const Item& item : items) {
        long long before = item.read();
        // Level 1 holds the old value and level 2 the changed one. Getting 1 here on every round
        // also proves that the previous item left the save stack empty.
        EXPECT_EQ(SaveDC(dc), 1) << item.name;
        item.change();
        long long changed = item.read();
        // Without this check, an item whose change had no effect would pass the restore checks for
        // nothing.
        EXPECT_NE(changed, before) << item.name;
        EXPECT_EQ(SaveDC(dc), 2) << item.name;
        // A negative count goes back from the top, so -1 takes off level 2 and brings back the
        // changed value.
        EXPECT_TRUE(RestoreDC(dc, -1)) << item.name;
        EXPECT_EQ(item.read(), changed) << item.name;
        EXPECT_TRUE(RestoreDC(dc, 1)) << item.name;
        EXPECT_EQ(item.read(), before) << item.name;
        EXPECT_FALSE(RestoreDC(dc, 1)) << item.name;  // nothing saved any more
    }
    // Deleting succeeds only because the restores took the pen and brush out of the DC and no
    // saved level holds them.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(DcStateTest, RestoreTakesALevelOrACountBack) {
    // Level 1 saves the default white, level 2 saves colour 1 and level 3 saves colour 2.
    EXPECT_EQ(SaveDC(dc), 1);
    SetBkColor(dc, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkColor(dc, 2);
    EXPECT_EQ(SaveDC(dc), 3);
    SetBkColor(dc, 3);
    // With three levels saved, 0, 4 and -4 name no level, and a refused restore must not take any
    // off the stack.
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_FALSE(RestoreDC(dc, 4));
    EXPECT_FALSE(RestoreDC(dc, -4));
    EXPECT_EQ(GetBkColor(dc), 3u);
    EXPECT_TRUE(RestoreDC(dc, -2));  // back to what level 2 saved
    EXPECT_EQ(GetBkColor(dc), 1u);
    // Level 2 was used up by its own restore and level 1 is still there, so the next save is
    // numbered 2 again.
    EXPECT_EQ(SaveDC(dc), 2);
    // Restoring a lower level discards those above it too.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetBkColor(dc), 0xffffffu);
}

TEST_F(DcStateTest, ASelectedObjectOutlivesDeleteObject) {
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    HGDIOBJ black = SelectObject(dc, red);
    EXPECT_EQ(black, GetStockObject(BLACK_PEN));
    // A selected pen refuses deletion and stays a valid object, so the DC never draws with a dead
    // handle.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), DWORD(OBJ_PEN));
    // A saved state holds it too.
    EXPECT_EQ(SaveDC(dc), 1);
    EXPECT_EQ(SelectObject(dc, black), red);
    // The pen is no longer current, but level 1 would have to bring it back.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    // The restore used up level 1, so this deselection lets go of the last hold on the pen.
    EXPECT_EQ(SelectObject(dc, black), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);
    EXPECT_EQ(SelectObject(dc, red), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(DcStateTest, StockObjectsIgnoreDeleteObject) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                  OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                  DEFAULT_GUI_FONT}) {
        HGDIOBJ stock = GetStockObject(i);
        ASSERT_NE(stock, nullptr) << i;
        EXPECT_EQ(GetStockObject(i), stock) << i;
        // Deleting a stock object reports success yet does nothing, so the handle must still have
        // a type afterwards.
        EXPECT_TRUE(DeleteObject(stock)) << i;
        EXPECT_NE(GetObjectType(stock), 0u) << i;
    }
    // Index 9 is a gap between NULL_PEN and OEM_FIXED_FONT.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
}

TEST_F(DcStateTest, PensTakeOnlyWhatTheyCanDraw) {
    LOGBRUSH solid{BS_SOLID, RGB(0, 0, 255), 0};
    const DWORD dashes[] = {4, 2, 1, 2};
    const DWORD zeros[] = {0, 0};
    // Only the first entry is 1 and the rest are 0, so the sixteen-entry case also shows that zero
    // entries are fine as long as not all are zero.
    const DWORD seventeen[17] = {1};
    struct Case {
        const char* name;
        DWORD style, width, count;
        const DWORD* entries;
        bool made;
    };
    // A user style needs 1 to 16 entries that are not all zero, and other styles take none. A
    // cosmetic pen must be 1 wide, and PS_ALTERNATE belongs to cosmetic pens alone.
    const Case cases[] = {
        {"geometric user style", PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 20, 4, dashes, true},
        {"cosmetic user style", PS_COSMETIC | PS_USERSTYLE, 1, 4, dashes, true},
        {"sixteen entries", PS_GEOMETRIC | PS_USERSTYLE, 5, 16, seventeen, true},
        {"seventeen entries", PS_GEOMETRIC | PS_USERSTYLE, 5, 17, seventeen, false},
        {"all zero", PS_GEOMETRIC | PS_USERSTYLE, 5, 2, zeros, false},
        {"no entries", PS_GEOMETRIC | PS_USERSTYLE, 5, 0, dashes, false},
        {"entries without a user style", PS_GEOMETRIC | PS_SOLID, 5, 4, dashes, false},
        {"cosmetic wide", PS_COSMETIC | PS_SOLID, 3, 0, nullptr, false},
        {"geometric alternate", PS_GEOMETRIC | PS_ALTERNATE, 3, 0, nullptr, false},
        {"unknown type", 0x00020000, 1, 0, nullptr, false},
        {"unknown cap", PS_GEOMETRIC | 0x300, 3, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        // Clears the error so that the code read after a refusal comes from this call and not from
        // an earlier case.
        SetLastError(0);
        HPEN pen = ExtCreatePen(c.style, c.width, &solid, c.count, c.entries);
        EXPECT_EQ(pen != nullptr, c.made) << c.name;
        if (pen) {
            EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_EXTPEN)) << c.name;
            EXPECT_TRUE(DeleteObject(pen));
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
        }
    }
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, nullptr, 0, nullptr), nullptr);
    LOGBRUSH hatch{BS_HATCHED, 0, HS_CROSS};
    // A cosmetic pen takes only a solid brush, while the geometric pen below accepts the same
    // hatch.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC, 1, &hatch, 0, nullptr), nullptr);
    HPEN hatched = ExtCreatePen(PS_GEOMETRIC, 8, &hatch, 0, nullptr);
    EXPECT_NE(hatched, nullptr);
    DeleteObject(hatched);
    EXPECT_EQ(CreatePen(9, 1, 0), nullptr);
    // The hatch styles run from 0 to 5, so 6 and -1 lie just outside.
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
    EXPECT_EQ(CreateHatchBrush(-1, 0), nullptr);
}

}  // namespace
