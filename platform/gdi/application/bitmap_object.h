// Bitmaps as GDI objects: an engine bitmap with its palette, selected into
// one memory DC at a time.
#pragma once

#include "dc_state.h"
#include "engine/dib_reader.h"
#include "engine/engine_objects.h"
#include "memory_dc.h"

#include <memory>
#include <optional>

namespace dx::gdi {

class BitmapObject final : public GdiObject {
public:
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    ~BitmapObject() override;

    HSURF surface = nullptr;
    SURFOBJ* so = nullptr;       // locked while the bitmap lives
    HPALETTE palette = nullptr;  // the colours of its pixel values
    bool ownsPalette = false;    // false for a format's shared default
    bool dibSection = false;
    const DeviceContext* selectedIn = nullptr;

    // Memory DCs only, and only one at a time.
    HGDIOBJ selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>& self) override;
};

// The bitmap behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<BitmapObject> bitmapObjectGet(HBITMAP handle);

// A bitmap of a format, its rows top-down unless bottomUp, with bits of its
// own; its palette is the given one, or the format's default when null.
std::shared_ptr<BitmapObject> bitmapCreate(ULONG format, LONG width, LONG height, bool bottomUp, HPALETTE palette);

// The stock 1 x 1 monochrome bitmap a new memory DC holds.
std::shared_ptr<BitmapObject> stockBitmap();

class LogicalBrush;
// A pattern brush of a bitmap's pixels as they are now (its own copy), that
// remembers the bitmap for GetObjectW; null for a handle that is none.
std::shared_ptr<LogicalBrush> patternBrushOf(HBITMAP bitmap);

// The default palette of a format: black and white; the 16 VGA colours; the
// 20 system colours and a colour cube; BGR bytes or 5-5-5 bit fields.
HPALETTE defaultPalette(ULONG format);

// The bytes of a BITMAPINFO the caller's pointer must hold (header, masks,
// colour table), read field by field; nullopt for a header that is not one.
std::optional<ULONG> dibInfoBytes(const void* info, UINT usage);

// A DIB header as applications hand it in: read and checked, DIB_PAL_COLORS
// indices resolved through the default system palette. Null pointers and
// bad headers give nullopt.
std::optional<DibHeader> dibHeaderFrom(const BITMAPINFO* info, UINT usage);

}  // namespace dx::gdi
