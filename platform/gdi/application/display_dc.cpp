// CreateDCW/CreateICW on "DISPLAY" and DeleteDC of such a DC.
#include "display_dc.h"

#include "memory_dc.h"

#include "dx/text.h"
#include "win/errors.h"

namespace dx::gdi {

// Fills a display DC's capability records at construction, registers the DC under a handle, and
// later finds it by a checked cast, so a handle of another kind of DC comes back null.
DisplayDc::DisplayDc() { screenInfo(gdiInfo, devInfo); }

bool namesDisplay(const WCHAR* driver) { return driver && equalsNoCase(wideView(driver), u"DISPLAY"); }

HDC displayDcCreate() {
    try {
        auto dc = std::make_shared<DisplayDc>();
        HANDLE handle = handleInsert(dc);
        if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<HDC>(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<DisplayDc> displayDcGet(HDC hdc) { return std::dynamic_pointer_cast<DisplayDc>(handleLookup(hdc)); }

bool displayDcDelete(HDC hdc) {
    auto dc = displayDcGet(hdc);
    if (!dc) return false;
    // Declared after dc, so the lock is released before this reference can destroy it.
    std::lock_guard guard(dc->lock);
    dx::handleRemove(hdc);
    return true;
}

}  // namespace dx::gdi
