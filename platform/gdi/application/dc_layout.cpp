// SetLayout and GetLayout: a DC's right-to-left layout, which the DC's one
// device transform applies after world and page (dc_state.h), and the
// window area a window's DC turns about.
#include "dc_state.h"

#include "dx/window_dc.h"
#include "win/errors.h"
#include "win/gdi_text.h"

namespace dx::gdi {
namespace {

constexpr DWORD kLayoutFlags = LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED;

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

DWORD SetLayout(HDC hdc, DWORD l) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return GDI_ERROR;
    if (l & ~kLayoutFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    std::lock_guard guard(dc->lock);
    DWORD old = dc->state.layout;
    dc->state.layout = l;
    dc->refreshLayoutArea();
    // As documented, a right-to-left layout puts the DC in MM_ISOTROPIC; the
    // extents stay, so nothing changes size (every fixed mode is isotropic).
    if ((l & LAYOUT_RTL) && dc->state.page.mode != MM_ANISOTROPIC) dc->state.page.mode = MM_ISOTROPIC;
    return old;
}

DWORD GetLayout(HDC hdc) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return GDI_ERROR;
    std::lock_guard guard(dc->lock);
    return dc->state.layout;
}

namespace dx {

bool setWindowDcArea(HDC hdc, const RECT& area) noexcept {
    auto dc = gdi::dcGet(hdc);
    if (!dc) return false;
    if (area.right <= area.left || area.bottom <= area.top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard guard(dc->lock);
    dc->windowArea = RECTL{area.left, area.top, area.right, area.bottom};
    dc->refreshLayoutArea();
    return true;
}

}  // namespace dx
