// What an application reads back of a region: its bounds and shape, and
// its rectangles as RGNDATA.
#include "region_object.h"
#include "win/errors.h"
#include "win/regions.h"

#include <cstring>

using namespace dx::gdi;

// Both calls look the region up by its handle and answer from the object's Region, leaving it
// unchanged. The caller's memory is written only after the checks have passed, so a failed call
// leaves it as it was. GetRegionData is meant to be called twice: a null buffer answers the byte
// count, and a buffer of that size is then filled.
int GetRgnBox(HRGN hrgn, LPRECT lprc) noexcept {
    auto object = regionGet(hrgn);
    if (!object) return ERROR;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // An empty region answers a box of zeros without asking bounds().
    RECTL bounds = object->region.empty() ? RECTL{0, 0, 0, 0} : object->region.bounds();
    *lprc = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    return static_cast<int>(object->region.shape());
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) noexcept {
    auto object = regionGet(hrgn);
    if (!object) return 0;
    try {
        std::vector<RECTL> rectangles = object->region.rectangles();
        DWORD body = static_cast<DWORD>(rectangles.size() * sizeof(RECT));
        DWORD size = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + body;
        if (!lpRgnData) return size;
        // The header is 32 bytes and each RECT 16, so four rectangles need 32 + 64 = 96.
        if (nCount < size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        RECTL bounds = rectangles.empty() ? RECTL{0, 0, 0, 0} : object->region.bounds();
        RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rectangles.size()), body,
                             RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}};
        auto* out = reinterpret_cast<BYTE*>(lpRgnData);
        std::memcpy(out, &header, sizeof header);
        for (size_t i = 0; i < rectangles.size(); ++i) {
            const RECTL& r = rectangles[i];
            RECT rect{r.left, r.top, r.right, r.bottom};
            // Rectangles follow the header directly, in the order rectangles() gives them.
            std::memcpy(out + sizeof header + i * sizeof(RECT), &rect, sizeof rect);
        }
        return nCount;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
