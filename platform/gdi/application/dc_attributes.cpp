// The DC's drawing state as applications set and read it: mapping modes,
// origins and extents, the world transform, colours and modes.
#include "dc_state.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/strings.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace dx::gdi {
namespace {

// Runs a call's body f on the DC under its lock, so a read and the write that follows cannot
// interleave with another thread's call. When the handle names no DC, f never runs: dcGet has
// already set the error and the caller gets its own failure value, which is 0, FALSE or
// CLR_INVALID here.
template <class R, class F>
R onDc(HDC hdc, R failure, F&& f) {
    auto dc = dcGet(hdc);
    if (!dc) return failure;
    // Declared after dc, so it unlocks first; the shared pointer keeps the DC, and with it the
    // mutex, alive until then.
    std::lock_guard guard(dc->lock);
    return f(*dc);
}

// Sets the error and hands the failure value back, so that a body can refuse in a single return
// whose type matches its success return.
template <class R>
R invalid(R failure) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return failure;
}

// The old value out, the new one in: the Set...Ex pattern.
template <class T>
void previous(T* out, const T& value) {
    if (out) *out = value;
}

// Sets an integer mode of the state inside [low, high]; 0 otherwise.
int setMode(HDC hdc, int DcState::*field, int value, int low, int high) {
    // The ranges passed in start at 1 (R2_BLACK, TRANSPARENT, ALTERNATE, AD_COUNTERCLOCKWISE), so
    // a returned old mode is never mistaken for the 0 that means failure.
    return onDc(hdc, 0, [&](DeviceContext& dc) {
        if (value < low || value > high) return invalid(0);
        int old = dc.state.*field;
        dc.state.*field = value;
        return old;
    });
}

int getMode(HDC hdc, int DcState::*field) {
    return onDc(hdc, 0, [&](DeviceContext& dc) { return dc.state.*field; });
}

// Shared by the Set and Offset calls for both origins. With the origin at (10, 20), an offset of
// (5, -3) reports (10, 20) and stores (15, 17), while a plain set would store (5, -3).
BOOL setOrigin(HDC hdc, POINT PageMapping::*field, int x, int y, bool offset, LPPOINT old) {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        POINT& origin = dc.state.page.*field;
        // Must come before the assignment, as origin is a reference into the state and would
        // already hold the new value.
        previous(old, origin);
        origin = offset ? POINT{origin.x + x, origin.y + y} : POINT{x, y};
        return TRUE;
    });
}

// Takes a reader function rather than a member pointer, because the points live at different
// depths: the origins inside state.page, the brush origin and current position directly in the
// state.
BOOL getPoint(HDC hdc, LPPOINT out, POINT (*read)(const DcState&)) {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!out) return invalid(FALSE);
        *out = read(dc.state);
        return TRUE;
    });
}

// Extents change in the two scalable modes only; elsewhere the call keeps
// the fixed extents and succeeds. A zero extent fails.
template <class Next>
BOOL setExtent(HDC hdc, SIZE PageMapping::*field, LPSIZE old, Next next) {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        PageMapping& page = dc.state.page;
        // Written before any check, so the caller learns the current extent even when the mode
        // keeps it fixed or the new one is refused.
        previous(old, page.*field);
        if (!extentsChangeable(page.mode)) return TRUE;
        // Worked out in a local first, so that a refused extent leaves the stored one as it was.
        // One zero side is enough to refuse both.
        SIZE wanted = next(page.*field);
        if (wanted.cx == 0 || wanted.cy == 0) return invalid(FALSE);
        page.*field = wanted;
        // Has to follow the store, since it works on the page with its new extent in place.
        isotropicAdjust(page, dc.logPixels());
        return TRUE;
    });
}

BOOL getExtent(HDC hdc, SIZE PageMapping::*field, LPSIZE out) {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!out) return invalid(FALSE);
        *out = dc.state.page.*field;
        return TRUE;
    });
}

// An extent times xn / xd and yn / yd; zero (refused) for a zero divisor.
auto scaledBy(int xn, int xd, int yn, int yd) {
    return [=](SIZE old) {
        if (xd == 0 || yd == 0) return SIZE{0, 0};
        return SIZE{MulDiv(old.cx, xn, xd), MulDiv(old.cy, yn, yd)};
    };
}

// Points through a transform, rounded to integers; false, the points
// unchanged, when one lands beyond the device limit.
bool transformPoints(const Matrix& m, LPPOINT points, int count) {
    // A null array is accepted with a count of 0, which then succeeds without touching anything.
    if (count < 0 || (count > 0 && !points)) return false;
    // Results collect here and reach the caller's array only once each point has converted, so a
    // failure at the last point still leaves the first ones untouched.
    std::vector<POINT> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        PointD p = apply(m, PointD{static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
        if (!pixelOf(p.x, out[static_cast<size_t>(i)].x) || !pixelOf(p.y, out[static_cast<size_t>(i)].y)) return false;
    }
    std::copy(out.begin(), out.end(), points);
    return true;
}

// A default Matrix is the identity, which is also what DcState::world starts as.
bool isIdentity(const Matrix& m) { return m == Matrix{}; }

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

// Accepts MM_TEXT to MM_ANISOTROPIC, and 0 is below that range, so it can only mean failure. The
// DC's pixels per inch go along for the metric modes, whose units are physical lengths.
int SetMapMode(HDC hdc, int iMode) noexcept {
    return onDc(hdc, 0, [&](DeviceContext& dc) {
        if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC) return invalid(0);
        int old = dc.state.page.mode;
        setMappingMode(dc.state.page, iMode, dc.logPixels());
        return old;
    });
}

// May report a mode no SetMapMode call chose: SetLayout moves a right-to-left DC to MM_ISOTROPIC
// unless it is MM_ANISOTROPIC.
int GetMapMode(HDC hdc) noexcept {
    return onDc(hdc, 0, [](DeviceContext& dc) { return dc.state.page.mode; });
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept { return setOrigin(hdc, &PageMapping::windowOrg, x, y, false, lppt); }
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept { return setOrigin(hdc, &PageMapping::windowOrg, x, y, true, lppt); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept { return setOrigin(hdc, &PageMapping::viewportOrg, x, y, false, lppt); }
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept {
    return setOrigin(hdc, &PageMapping::viewportOrg, x, y, true, lppt);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) noexcept {
    return getPoint(hdc, lppt, [](const DcState& s) { return s.page.windowOrg; });
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) noexcept {
    return getPoint(hdc, lppt, [](const DcState& s) { return s.page.viewportOrg; });
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) noexcept {
    return setExtent(hdc, &PageMapping::windowExt, lpsz, [=](SIZE) { return SIZE{x, y}; });
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) noexcept {
    return setExtent(hdc, &PageMapping::viewportExt, lpsz, [=](SIZE) { return SIZE{x, y}; });
}
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) noexcept {
    return setExtent(hdc, &PageMapping::windowExt, lpsz, scaledBy(xn, xd, yn, yd));
}
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) noexcept {
    return setExtent(hdc, &PageMapping::viewportExt, lpsz, scaledBy(xn, xd, yn, yd));
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsz) noexcept { return getExtent(hdc, &PageMapping::windowExt, lpsz); }
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsz) noexcept { return getExtent(hdc, &PageMapping::viewportExt, lpsz); }

// Uses the whole device transform, layout included: in a right-to-left DC 20 pixels wide, under
// MM_TEXT, x = 5 becomes 14.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        return transformPoints(dc.state.toDevice(), lppt, c) ? TRUE : invalid(FALSE);
    });
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        Matrix inverse;
        // A transform without an inverse cannot be undone, so the call fails before any point is
        // read.
        if (!invert(dc.state.toDevice(), inverse)) return invalid(FALSE);
        return transformPoints(inverse, lppt, c) ? TRUE : invalid(FALSE);
    });
}

// Together with the GM_ADVANCED checks in SetWorldTransform and ModifyWorldTransform, this keeps
// the rule that a GM_COMPATIBLE DC has an identity world transform. A caller leaving GM_ADVANCED
// therefore resets the transform first, for example with MWT_IDENTITY.
int SetGraphicsMode(HDC hdc, int iMode) noexcept {
    return onDc(hdc, 0, [&](DeviceContext& dc) {
        if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) return invalid(0);
        // Back to GM_COMPATIBLE only once the world transform is the identity again.
        if (iMode == GM_COMPATIBLE && !isIdentity(dc.state.world)) return invalid(0);
        int old = dc.state.graphicsMode;
        dc.state.graphicsMode = iMode;
        return old;
    });
}

int GetGraphicsMode(HDC hdc) noexcept { return getMode(hdc, &DcState::graphicsMode); }

BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!lpxf || dc.state.graphicsMode != GM_ADVANCED) return invalid(FALSE);
        Matrix m = matrixOf(*lpxf);
        // Checked before the store, so a refused matrix leaves the current transform in force.
        if (!usable(m)) return invalid(FALSE);
        dc.state.world = m;
        return TRUE;
    });
}

BOOL GetWorldTransform(HDC hdc, LPXFORM lpxf) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!lpxf) return invalid(FALSE);
        *lpxf = xformOf(dc.state.world);
        return TRUE;
    });
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (dc.state.graphicsMode != GM_ADVANCED) return invalid(FALSE);
        // Handled before the pointer check, since the reset ignores lpxf and a null one is fine
        // here.
        if (mode == MWT_IDENTITY) {
            dc.state.world = Matrix{};
            return TRUE;
        }
        if (!lpxf || (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY)) return invalid(FALSE);
        Matrix given = matrixOf(*lpxf);
        // Left: the given transform applies first; right: after the current one.
        Matrix result = mode == MWT_LEFTMULTIPLY ? compose(given, dc.state.world) : compose(dc.state.world, given);
        // The product is what gets tested, because two matrices that are acceptable alone can
        // combine into one that is not.
        if (!usable(result)) return invalid(FALSE);
        dc.state.world = result;
        return TRUE;
    });
}

int SetROP2(HDC hdc, int rop2) noexcept { return setMode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE); }
int GetROP2(HDC hdc) noexcept { return getMode(hdc, &DcState::rop2); }
int SetBkMode(HDC hdc, int mode) noexcept { return setMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC hdc) noexcept { return getMode(hdc, &DcState::bkMode); }
int SetPolyFillMode(HDC hdc, int mode) noexcept { return setMode(hdc, &DcState::polyFillMode, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC hdc) noexcept { return getMode(hdc, &DcState::polyFillMode); }
int SetArcDirection(HDC hdc, int dir) noexcept { return setMode(hdc, &DcState::arcDirection, dir, AD_COUNTERCLOCKWISE, AD_CLOCKWISE); }
int GetArcDirection(HDC hdc) noexcept { return getMode(hdc, &DcState::arcDirection); }

// Keeps the colour as given, high byte included, unlike the DC brush and pen colours below.
COLORREF SetBkColor(HDC hdc, COLORREF color) noexcept {
    return onDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.bkColor, color); });
}
COLORREF GetBkColor(HDC hdc) noexcept {
    return onDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.bkColor; });
}
COLORREF SetTextColor(HDC hdc, COLORREF color) noexcept {
    return onDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.textColor, color); });
}
COLORREF GetTextColor(HDC hdc) noexcept {
    return onDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.textColor; });
}
// Only the low 24 bits are kept: 0x01020304 is stored as 0x020304. A colour stored this way can
// never equal CLR_INVALID.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) noexcept {
    return onDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.dcBrushColor, color & 0xffffff); });
}
COLORREF GetDCBrushColor(HDC hdc) noexcept {
    return onDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.dcBrushColor; });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) noexcept {
    return onDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.dcPenColor, color & 0xffffff); });
}
COLORREF GetDCPenColor(HDC hdc) noexcept {
    return onDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.dcPenColor; });
}

BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused too; isfinite then stops infinity.
        if (!(limit >= 1.0f) || !std::isfinite(limit)) return invalid(FALSE);
        previous(old, dc.state.miterLimit);
        dc.state.miterLimit = limit;
        return TRUE;
    });
}

BOOL GetMiterLimit(HDC hdc, FLOAT* plimit) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!plimit) return invalid(FALSE);
        *plimit = dc.state.miterLimit;
        return TRUE;
    });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) {
        previous(lppt, dc.state.brushOrigin);
        dc.state.brushOrigin = POINT{x, y};
        return TRUE;
    });
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) noexcept {
    return getPoint(hdc, lppt, [](const DcState& s) { return s.brushOrigin; });
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) noexcept {
    return getPoint(hdc, lppt, [](const DcState& s) { return s.currentPosition; });
}

int SaveDC(HDC hdc) noexcept {
    return onDc(hdc, 0, [](DeviceContext& dc) {
        // Copying the state can run out of memory, and an exception leaving this noexcept function
        // would end the process. It becomes 0 instead, which is no valid level as levels start at
        // 1.
        try {
            return dc.save();
        } catch (...) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) noexcept {
    return onDc(hdc, FALSE, [&](DeviceContext& dc) { return dc.restore(nSavedDC) ? TRUE : invalid(FALSE); });
}
