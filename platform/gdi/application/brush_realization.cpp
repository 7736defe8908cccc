// Realising application brushes for a driver.
#include "brush_realization.h"

#include "brush_pixels.h"

#include "engine/dib_reader.h"
#include "engine/engine_objects.h"
#include "engine/graphics_driver.h"
#include "engine/translation.h"
#include "raster/raster_bitmap.h"

#include <cstring>

namespace dx::gdi {
namespace {

// The iHatch of a pattern brush: drivers take 7 and above as a pattern.
constexpr ULONG kPatternHatch = 7;

// An engine bitmap holding a pattern's rows for the length of one realisation.
class LockedBitmap {
public:
    // The rows go over in one block, so the bitmap's own stride must equal the caller's. On a
    // mismatch, or when the bitmap could not be made, so() stays null and both realisers give up.
    LockedBitmap(SIZEL size, ULONG format, const BYTE* rows, ULONG stride) : bitmap_(size, format) {
        if (bitmap_.so() && static_cast<ULONG>(bitmap_.so()->lDelta) == stride) {
            std::memcpy(bitmap_.so()->pvBits, rows, static_cast<size_t>(stride) * static_cast<size_t>(size.cy));
            so_ = bitmap_.so();
        }
    }
    SURFOBJ* so() const { return so_; }

private:
    ScratchBitmap bitmap_;
    SURFOBJ* so_ = nullptr;
};

bool realizeHatch(BrushObject& out, const LogicalBrush& brush, COLORREF background, const DrawingTarget& target,
                  PFN_DrvRealizeBrush realize) {
    // Rows of 8 one-bit pixels, each padded to 4 bytes.
    BYTE rows[8 * 4] = {};
    const BYTE* hatch = hatchPattern(brush.hatch);
    // Only the first byte of each 4-byte row holds pixels; the other three stay zero as padding.
    for (int y = 0; y < 8; ++y) rows[y * 4] = hatch[y];
    // The pattern and its translation are locals, so the driver may read them only during the call
    // and must copy what it keeps.
    LockedBitmap pattern(SIZEL{8, 8}, BMF_1BPP, rows, 4);
    auto translation = translationTwoColours(background, brush.color, target.palette);
    if (!pattern.so() || !translation) return false;
    return realize(&out.bo, target.surface, pattern.so(), nullptr, &translation->xo, static_cast<ULONG>(brush.hatch)) != FALSE;
}

// The source palette of a DIB's pixels: its table, its masks, or B, G, R.
HPALETTE dibPalette(const DibHeader& h) {
    // A colour table decides before the depth does, and the masks serve only what is neither
    // indexed nor 24-bit. The caller owns the palette returned and must delete it.
    if (!h.colors.empty()) {
        std::vector<ULONG> colors(h.colors);
        return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()), colors.data(), 0, 0, 0);
    }
    if (h.bitCount == 24) return EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    return EngCreatePalette(PAL_BITFIELDS, 0, nullptr, h.red, h.green, h.blue);
}

// A pattern brush: its rows top-down in the DIB's own format (RLE decoded),
// its colours translated to the device's.
bool realizePattern(BrushObject& out, const LogicalBrush& brush, const DrawingTarget& target, PFN_DrvRealizeBrush realize) {
    auto image = dibReadPacked(brush.packedDib, DIB_RGB_COLORS);
    if (!image) return false;
    const DibHeader& h = image->header;
    std::vector<BYTE> rows(static_cast<size_t>(h.stride) * static_cast<size_t>(h.height));
    // Rows are packed at h.stride, which LockedBitmap then compares with the engine bitmap's
    // stride.
    for (LONG y = 0; y < h.height; ++y) std::memcpy(rows.data() + static_cast<size_t>(y) * h.stride, image->rowFromTop(y), h.stride);
    LockedBitmap pattern(SIZEL{h.width, h.height}, h.format, rows.data(), h.stride);
    HPALETTE source = dibPalette(h);
    auto translation = source ? translationCreate(source, target.palette) : nullptr;
    // Deleted before the check below, so the early return does not leave the palette behind.
    if (source) EngDeletePalette(source);
    if (!pattern.so() || !translation) return false;
    return realize(&out.bo, target.surface, pattern.so(), nullptr, &translation->xo, kPatternHatch) != FALSE;
}

bool realize(BrushObject& out, const std::shared_ptr<LogicalBrush>& brush, COLORREF background, const DrawingTarget& target) {
    // A hatch shows the background in its gaps, so that colour is part of its key. A pattern does
    // not depend on it and gets 0, so one realisation serves it over every background.
    LogicalBrush::RealizationKey key{target.surface->hdev, brush->color, brush->style == BS_HATCHED ? background : 0};
    {
        // The lock covers the lookup only and is free while the driver runs. Two threads that both
        // miss may therefore both realise the brush; the later one replaces the map entry, and
        // each call's out.kept still holds its own bytes.
        std::lock_guard guard(brush->realizationLock);
        auto found = brush->realizations.find(key);
        if (found != brush->realizations.end()) {
            out.kept = found->second;
            // These bytes are shared with other calls through the map; the cast only fits
            // pvRbrush's type.
            out.bo.pvRbrush = const_cast<BYTE*>(out.kept->data());
            return true;
        }
    }
    auto drvRealize = target.driver ? target.driver->function<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush) : nullptr;
    if (!drvRealize) return false;
    bool made = brush->style == BS_HATCHED ? realizeHatch(out, *brush, background, target, drvRealize)
                                           : realizePattern(out, *brush, target, drvRealize);
    // TRUE from the driver is not enough: without a pvRbrush there is nothing to keep. Failures
    // are not stored, so a later call asks the driver again.
    if (!made || !out.bo.pvRbrush) return false;
    // Moving the vector keeps its bytes where pvRbrush points.
    auto kept = std::make_shared<const std::vector<BYTE>>(std::move(out.realization));
    out.kept = kept;
    out.bo.pvRbrush = const_cast<BYTE*>(kept->data());
    std::lock_guard guard(brush->realizationLock);
    brush->realizations[key] = kept;
    ++brush->realizationsMade;
    return true;
}

}  // namespace

// The static cast checks nothing, so the DC's brush slot must hold a LogicalBrush.
std::shared_ptr<LogicalBrush> drawnBrushOf(const DcState& state) {
    return brushAsDrawn(std::static_pointer_cast<LogicalBrush>(state.brush.object()), state.dcBrushColor);
}

// Nothing is realised here. A solid brush is complete on return; the others leave with two
// closures, one asking the driver and one making pixels for the engine itself.
void brushForCall(BrushObject& out, const std::shared_ptr<LogicalBrush>& brush, COLORREF background,
                  const DrawingTarget& target) {
    auto palette = paletteGet(target.palette);
    out.background = palette ? colorToPalette(*palette, background & 0xffffff) : background & 0xffffff;
    if (brush->style == BS_SOLID) {
        out.bo.iSolidColor = palette ? colorToPalette(*palette, brush->color) : brush->color;
        out.color = brush->color;
        return;
    }
    out.bo.iSolidColor = 0xffffffffu;
    out.color = 0xffffffffu;
    // The shared pointer in the capture keeps the brush alive until the driver asks. The target is
    // copied too, but its surface is a plain pointer and must outlive the BrushObject's use.
    out.realize = [brush, background, target](BrushObject& self) { return realize(self, brush, background, target); };
    HPALETTE targetPalette = target.palette;
    out.makePattern = [brush, background, targetPalette](EnginePattern& p) {
        return enginePattern(*brush, background, targetPalette, p);
    };
}

}  // namespace dx::gdi
