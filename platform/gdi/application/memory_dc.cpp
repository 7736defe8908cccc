// Memory DCs: CreateCompatibleDC and DeleteDC of one.
#include "memory_dc.h"

#include "bitmap_object.h"
#include "engine/graphics_driver.h"
#include "printer_dc.h"
#include "win/engraster.h"
#include "engine/rectangles.h"
#include "win/bitmaps.h"
#include "win/errors.h"

namespace dx::gdi {

// The bitmap's link back to its DC is a plain pointer and would dangle once the DC is gone. It is
// cleared only if it still names this DC.
MemoryDc::~MemoryDc() {
    if (auto* bitmap = state.bitmap.as<BitmapObject>(); bitmap && bitmap->selectedIn == this) bitmap->selectedIn = nullptr;
}

RECTL MemoryDc::surfaceBounds() {
    const auto* bitmap = state.bitmap.as<BitmapObject>();
    if (!bitmap || !bitmap->so) return RECTL{0, 0, 0, 0};
    // The qualified name reaches the free function, which the member of the same name would
    // otherwise hide.
    return dx::gdi::surfaceBounds(*bitmap->so);
}

namespace {

// The engine as the driver of a memory DC: every drawing call it hooks is
// the engine's own service.
const GraphicsDriver* engineDriver() {
    // Built once, on the first call; later calls share the same table, so the pointer stays valid
    // in the targets that hold it.
    static const GraphicsDriver driver = [] {
        GraphicsDriver d;
        d.path = u"(engine)";
        auto set = [&](ULONG index, auto* function) { d.functions[index] = reinterpret_cast<PFN>(function); };
        set(INDEX_DrvStrokePath, &EngStrokePath);
        set(INDEX_DrvFillPath, &EngFillPath);
        set(INDEX_DrvStrokeAndFillPath, &EngStrokeAndFillPath);
        set(INDEX_DrvPaint, &EngPaint);
        set(INDEX_DrvBitBlt, &EngBitBlt);
        set(INDEX_DrvCopyBits, &EngCopyBits);
        set(INDEX_DrvStretchBlt, &EngStretchBlt);
        return d;
    }();
    return &driver;
}

// Each flag here has its function in engineDriver's table; a hook added to one needs its entry in
// the other.
constexpr FLONG kEngineHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_COPYBITS | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                               HOOK_STROKEANDFILLPATH;
constexpr FLONG kEngineCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;

}  // namespace

DrawingTarget MemoryDc::drawingTarget() {
    auto* bitmap = state.bitmap.as<BitmapObject>();
    if (!bitmap || !bitmap->so) return {};
    return DrawingTarget{bitmap->so, kEngineHooks, kEngineCaps, engineDriver(), bitmap->palette};
}

void screenInfo(GDIINFO& gi, DEVINFO& di) {
    gi = GDIINFO{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASDISPLAY;
    gi.ulHorzRes = 1024, gi.ulVertRes = 768;
    // 1024 / 96 x 25.4 is about 271, and 768 / 96 x 25.4 about 203.
    gi.ulHorzSize = 271, gi.ulVertSize = 203;  // millimetres at 96 pixels an inch
    gi.cBitsPixel = 32, gi.cPlanes = 1;
    gi.ulNumColors = 0xffffffffu;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 96;
    // The diagonal follows from the sides: the root of 36² + 36² is about 50.9, rounded to 51.
    gi.ulAspectX = gi.ulAspectY = 36, gi.ulAspectXY = 51;
    gi.ulVRefresh = 60;
    // A pixel advances the style by a third of a step, so PS_DOT's {1, 1} draws three pixels and
    // skips three.
    gi.xStyleStep = gi.yStyleStep = 1, gi.denStyleStep = 3;
    di = DEVINFO{};
    di.flGraphicsCaps = kEngineCaps;
    di.iDitherFormat = BMF_32BPP;
}

std::shared_ptr<MemoryDc> memoryDcGet(HDC hdc) { return std::dynamic_pointer_cast<MemoryDc>(handleLookup(hdc)); }

bool memoryDcDelete(HDC hdc) {
    // This reference keeps the DC alive past handleRemove, and being declared before the guard it
    // is released after the lock.
    auto dc = memoryDcGet(hdc);
    if (!dc) return false;
    std::lock_guard guard(dc->lock);
    // The link must be cleared before the next line replaces the selection, through which the
    // bitmap is reached.
    if (auto* bitmap = dc->state.bitmap.as<BitmapObject>(); bitmap && bitmap->selectedIn == dc.get()) bitmap->selectedIn = nullptr;
    dc->state.bitmap = Selection(stockBitmap());
    dx::handleRemove(hdc);
    return true;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HDC CreateCompatibleDC(HDC hdc) noexcept {
    try {
        GDIINFO gdiInfo;
        DEVINFO devInfo;
        // The screen's values come first and stay for a null handle or a DC that is neither a
        // printer nor a memory DC.
        screenInfo(gdiInfo, devInfo);
        if (hdc) {
            auto like = dcGet(hdc);
            if (!like) return nullptr;
            if (auto* printer = dynamic_cast<PrinterDc*>(like.get())) {
                // Copied, so the new DC does not depend on how long the one it is like lives.
                gdiInfo = printer->pdev.gdiInfo, devInfo = printer->pdev.devInfo;
            } else if (auto* memory = dynamic_cast<MemoryDc*>(like.get())) {
                gdiInfo = memory->gdiInfo, devInfo = memory->devInfo;
            }
        }
        auto dc = std::make_shared<MemoryDc>(gdiInfo, devInfo);
        // Only the capabilities are taken from the other DC, not its bitmap or drawing state.
        dc->state.bitmap = Selection(stockBitmap());
        HANDLE handle = handleInsert(dc);
        if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<HDC>(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
