// What an application reads of a DC's clip and how it moves it: the
// clip's box in logical units, a copy of the clip region, and the clip
// moved by a logical offset.
#include "dc_state.h"
#include "region_object.h"
#include "win/errors.h"
#include "win/regions.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

// A device box in logical units: its corners back through the DC's
// transform, rounded as DPtoLP rounds, and their bounds.
bool logicalBox(const DcState& state, const RECTL& device, RECT& out) {
    Matrix inverse;
    if (!invert(state.edgesToDevice(), inverse)) return false;
    double xs[2] = {double(device.left), double(device.right)}, ys[2] = {double(device.top), double(device.bottom)};
    LONG l = 0, t = 0, r = 0, b = 0;
    bool first = true;
    for (double x : xs) {
        for (double y : ys) {
            PointD p = apply(inverse, PointD{x, y});
            LONG px, py;
            if (!pixelOf(p.x, px) || !pixelOf(p.y, py)) return false;
            l = first ? px : std::min(l, px);
            r = first ? px : std::max(r, px);
            t = first ? py : std::min(t, py);
            b = first ? py : std::max(b, py);
            first = false;
        }
    }
    out = RECT{l, t, r, b};
    return true;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

int GetClipBox(HDC hdc, LPRECT lprect) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return ERROR;
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    std::lock_guard guard(dc->lock);
    try {
        Region visible = dc->state.clip.visible(dc->surfaceBounds());
        RECTL device = visible.empty() ? RECTL{0, 0, 0, 0} : visible.bounds();
        RECT box{};
        if (!visible.empty() && !logicalBox(dc->state, device, box)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        *lprect = box;
        return static_cast<int>(visible.shape());
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
}

int GetClipRgn(HDC hdc, HRGN hrgn) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return -1;
    auto region = regionGet(hrgn);
    if (!region) return -1;
    std::lock_guard guard(dc->lock);
    if (!dc->state.clip.region) return 0;
    try {
        Region copy = *dc->state.clip.region;
        if (copy.count() != dc->state.clip.region->count()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return -1;
        }
        region->region = std::move(copy);
        return 1;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

int OffsetClipRgn(HDC hdc, int x, int y) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return ERROR;
    std::lock_guard guard(dc->lock);
    // A logical offset is a distance: the transform's scale without its origin.
    Matrix m = dc->state.toDevice();
    LONG dx, dy;
    if (!pixelOf(x * m.m11 + y * m.m21, dx) || !pixelOf(x * m.m12 + y * m.m22, dy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    DcClip& clip = dc->state.clip;
    if (clip.region) {
        if (!clip.region->translate(dx, dy)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        clip.uniq = nextClipUniq();
    }
    return static_cast<int>(clip.shape(dc->surfaceBounds()));
}
