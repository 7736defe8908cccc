// Enhanced metafiles made from Windows metafiles: the picture's records
// with the header its reference device gives, played into a rectangle
// with the picture's window mapped onto it.
#include "gdi_object.h"
#include "metafile_player.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/metafiles.h"

#include <algorithm>
#include <cstring>

namespace dx::gdi {
namespace {

class EnhancedMetafile final : public GdiObject {
public:
    EnhancedMetafile() : GdiObject(OBJ_ENHMETAFILE) {}
    WindowsMetafile picture;
    ENHMETAHEADER header{};
    // The picture's coordinates before it sets a window: the reference
    // device's pixels over the frame.
    SIZE window{1, 1};
};

std::shared_ptr<EnhancedMetafile> metafileGet(HENHMETAFILE hmf) {
    auto object = std::dynamic_pointer_cast<EnhancedMetafile>(gdiObjectGet(hmf));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

struct Reference {
    SIZE pixels;
    SIZE perInch;
};

Reference referenceOf(HDC hdcRef) {
    HDC dc = hdcRef ? hdcRef : CreateCompatibleDC(nullptr);
    Reference r{{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)},
                {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)}};
    if (!hdcRef) DeleteDC(dc);
    r.pixels.cx = std::max<LONG>(r.pixels.cx, 1);
    r.pixels.cy = std::max<LONG>(r.pixels.cy, 1);
    r.perInch.cx = std::max<LONG>(r.perInch.cx, 1);
    r.perInch.cy = std::max<LONG>(r.perInch.cy, 1);
    return r;
}

// The header: the frame is the reference surface (in .01 mm), or the
// METAFILEPICT's extents when it gives the picture a size.
ENHMETAHEADER headerOf(const WindowsMetafile& picture, const Reference& ref, const METAFILEPICT* mfp) {
    ENHMETAHEADER h{};
    h.iType = EMR_HEADER;
    h.nSize = sizeof h;
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = 0x10000;
    auto hundredths = [](LONG pixels, LONG perInch) { return static_cast<LONG>(static_cast<long long>(pixels) * 2540 / perInch); };
    SIZE frame{hundredths(ref.pixels.cx, ref.perInch.cx), hundredths(ref.pixels.cy, ref.perInch.cy)};
    if (mfp && (mfp->mm == MM_ISOTROPIC || mfp->mm == MM_ANISOTROPIC) && mfp->xExt > 0 && mfp->yExt > 0) {
        frame = SIZE{mfp->xExt, mfp->yExt};
    }
    h.rclFrame = RECT{0, 0, frame.cx - 1, frame.cy - 1};
    h.rclBounds = RECT{0, 0, ref.pixels.cx - 1, ref.pixels.cy - 1};
    // The records kept are the Windows metafile's, between a header and an end.
    h.nRecords = static_cast<DWORD>(picture.records.size() + 2);
    h.nBytes = static_cast<DWORD>(sizeof h + picture.bytes.size() - sizeof(METAHEADER) + 20);
    h.nHandles = static_cast<WORD>(std::min<unsigned>(picture.header.mtNoObjects + 1u, 0xffff));
    h.szlDevice = ref.pixels;
    h.szlMillimeters = SIZE{static_cast<LONG>(static_cast<long long>(ref.pixels.cx) * 254 / ref.perInch.cx / 10),
                            static_cast<LONG>(static_cast<long long>(ref.pixels.cy) * 254 / ref.perInch.cy / 10)};
    h.szlMicrometers = SIZE{h.szlMillimeters.cx * 1000, h.szlMillimeters.cy * 1000};
    return h;
}

// The DC mapped for the picture: its window (at first the reference
// pixels) onto the rectangle's device pixels, no world transform.
bool mapOnto(HDC hdc, const RECT& rect, SIZE window) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (!LPtoDP(hdc, corners, 2)) return false;
    if (GetGraphicsMode(hdc) == GM_ADVANCED) {
        ModifyWorldTransform(hdc, nullptr, MWT_IDENTITY);
        SetGraphicsMode(hdc, GM_COMPATIBLE);
    }
    LONG width = corners[1].x - corners[0].x, height = corners[1].y - corners[0].y;
    if (width == 0 || height == 0) return false;
    return SetMapMode(hdc, MM_ANISOTROPIC) && SetWindowOrgEx(hdc, 0, 0, nullptr) &&
           SetWindowExtEx(hdc, window.cx, window.cy, nullptr) && SetViewportOrgEx(hdc, corners[0].x, corners[0].y, nullptr) &&
           SetViewportExtEx(hdc, width, height, nullptr);
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

HENHMETAFILE SetWinMetaFileBits(UINT nSize, const BYTE* lpMeta16Data, HDC hdcRef, const METAFILEPICT* lpMFP) noexcept {
    if (!lpMeta16Data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto metafile = std::make_shared<EnhancedMetafile>();
        if (!readWindowsMetafile(std::span<const BYTE>(lpMeta16Data, nSize), metafile->picture)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        Reference ref = referenceOf(hdcRef);
        metafile->header = headerOf(metafile->picture, ref, lpMFP);
        metafile->window = ref.pixels;
        return static_cast<HENHMETAFILE>(gdiObjectInsert(std::move(metafile)));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) noexcept {
    auto metafile = metafileGet(hmf);
    if (!metafile) return FALSE;
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int level = SaveDC(hdc);
    if (level <= 0) return FALSE;
    try {
        // An empty rectangle has nothing to draw in.
        if (mapOnto(hdc, *lprect, metafile->window)) playWindowsMetafile(hdc, metafile->picture);
    } catch (...) {
        RestoreDC(hdc, level);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    RestoreDC(hdc, level);
    return TRUE;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hmf) noexcept {
    if (!metafileGet(hmf)) return FALSE;
    return DeleteObject(hmf);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader) noexcept {
    auto metafile = metafileGet(hemf);
    if (!metafile) return 0;
    if (!lpEnhMetaHeader) return sizeof(ENHMETAHEADER);
    UINT count = std::min<UINT>(nSize, sizeof(ENHMETAHEADER));
    std::memcpy(lpEnhMetaHeader, &metafile->header, count);
    return count;
}
