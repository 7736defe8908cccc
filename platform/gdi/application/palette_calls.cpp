// Logical palettes an application makes and selects. The devices the
// platform drives have no hardware palette (no RC_PALETTE), so a palette
// selected into a DC is kept and answered, and realising maps nothing.
#include "dc_state.h"
#include "logical_palette.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

using namespace dx::gdi;

// Makes palettes from the caller's entries, keeps the selected one in the DC's state and answers
// how many entries realising covers. A palette's entries are copied at creation, so the caller's
// LOGPALETTE may go afterwards. Selection and realising touch the DC's state under its lock.
HPALETTE CreatePalette(const LOGPALETTE* plpal) noexcept {
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        std::vector<PALETTEENTRY> entries(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
        return static_cast<HPALETTE>(gdiObjectInsert(std::make_shared<LogicalPalette>(std::move(entries))));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return nullptr;
    auto palette = std::dynamic_pointer_cast<LogicalPalette>(gdiObjectGet(hPal));
    if (!palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard guard(dc->lock);
    try {
        // Read before the new selection replaces it. A DC that has had no palette selected answers
        // the stock one, so the caller has a handle to select back.
        HGDIOBJ old = dc->state.palette.get() ? dc->state.palette.handle() : stockObject(DEFAULT_PALETTE)->handle;
        dc->state.palette = Selection(palette);
        return static_cast<HPALETTE>(old);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

UINT RealizePalette(HDC hdc) noexcept {
    if (!dcGet(hdc)) return GDI_ERROR;
    // Without RC_PALETTE the answer is 0, which differs from GDI_ERROR for a bad DC.
    if (!(GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)) return 0;
    auto dc = dcGet(hdc);
    std::lock_guard guard(dc->lock);
    auto* palette = dc->state.palette.as<LogicalPalette>();
    return palette ? static_cast<UINT>(palette->entries.size()) : 0;
}
