// Engine palettes: indexed colour tables and RGB / BGR / bit-field layouts.
#include "engine_objects.h"
#include "win/errors.h"

namespace dx::gdi {

std::shared_ptr<Palette> paletteGet(HPALETTE hpal) {
    auto palette = std::dynamic_pointer_cast<Palette>(handleLookup(hpal));
    // A null or foreign object leaves the cast null, so the tag is read only from a Palette. The
    // shared pointer keeps the palette alive while the caller holds it.
    return palette && palette->tag == kPaletteTag ? palette : nullptr;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) noexcept {
    bool valid = iMode == PAL_RGB || iMode == PAL_BGR || iMode == PAL_CMYK ||
                 (iMode == PAL_INDEXED && cColors > 0 && cColors <= 65536) ||
                 (iMode == PAL_BITFIELDS && (flRed | flGreen | flBlue) != 0);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto palette = std::make_shared<Palette>();
        palette->mode = iMode;
        if (iMode == PAL_INDEXED) {
            // Without a colour array the entries stay 0, which is black.
            palette->colors.assign(cColors, 0);
            if (pulColors) palette->colors.assign(pulColors, pulColors + cColors);
        }
        palette->red = flRed;
        palette->green = flGreen;
        palette->blue = flBlue;
        return static_cast<HPALETTE>(dx::handleInsert(palette));
    } catch (...) {
        // The function is noexcept, so nothing may escape it: any exception is reported as a lack
        // of memory.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL EngDeletePalette(HPALETTE hpal) noexcept {
    // Checking the kind first keeps a handle to some other object from being removed here.
    if (!paletteGet(hpal)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dx::handleRemove(hpal) ? TRUE : FALSE;
}
