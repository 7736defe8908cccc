// The drawing state of a DC, as SaveDC keeps it and RestoreDC brings it
// back: mapping, world transform, colours and modes, the current position,
// the selected objects, the path under construction and the clip.
#pragma once

#include "clip_state.h"
#include "engine/coordinate_rules.h"
#include "engine/path_object.h"
#include "gdi_object.h"
#include "win/engraster.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dx::gdi {

// The path between BeginPath and EndPath, in device 28.4 points.
struct DcPath {
    enum class State { None, Open, Closed };
    State state = State::None;
    PathObject figures;
    // The last figure is open and ends at the current position, so that a
    // LineTo goes on from it instead of starting a figure there.
    bool figureOpen = false;
};

// What SetColorAdjustment starts from: no change to the picture.
constexpr COLORADJUSTMENT defaultColorAdjustment() {
    return COLORADJUSTMENT{sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
}

struct DcState {
    PageMapping page;
    int graphicsMode = GM_COMPATIBLE;
    Matrix world;  // identity unless GM_ADVANCED
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0xffffff;
    COLORREF textColor = 0;
    COLORREF dcBrushColor = 0xffffff;  // what the stock DC_BRUSH draws in
    COLORREF dcPenColor = 0;           // and DC_PEN
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    FLOAT miterLimit = 10.0f;
    POINT brushOrigin{0, 0};
    POINT currentPosition{0, 0};  // logical
    int stretchBltMode = BLACKONWHITE;
    COLORADJUSTMENT colorAdjustment = defaultColorAdjustment();
    UINT textAlign = 0;           // TA_*
    int charExtra = 0;            // SetTextCharacterExtra, logical
    int breakExtra = 0;           // SetTextJustification: extra over the break characters
    int breakCount = 0;
    Selection pen;
    Selection brush;
    Selection font;
    Selection bitmap;  // memory DCs only
    Selection palette;  // SelectPalette's; none is DEFAULT_PALETTE
    DcPath path;
    DcClip clip;
    // SetLayout's LAYOUT_* flags, and the device pixels a right-to-left
    // layout turns x about: the DC's window, else its surface.
    DWORD layout = 0;
    LONG layoutLeft = 0;
    LONG layoutWidth = 0;

    bool mirrored() const { return (layout & LAYOUT_RTL) != 0; }
    // Logical points to device pixels: world, page, then the layout.
    Matrix toDevice() const { return layoutFor(false); }
    // The same for the edges of rectangles (blits, clip and shape boxes,
    // text boxes): the same transform but for the layout's pixel.
    Matrix edgesToDevice() const { return layoutFor(true); }
    // Without the layout: what fonts are realised at, as a mirrored DC
    // draws its glyphs unmirrored.
    Matrix toDeviceUnmirrored() const { return worldToDevice(world, page); }

private:
    Matrix layoutFor(bool edges) const {
        Matrix m = worldToDevice(world, page);
        return mirrored() ? compose(m, layoutMirror(layoutLeft, layoutWidth, edges)) : m;
    }
};

// A new DC's state: MM_TEXT, the black pen, the white brush, the system font.
DcState initialDcState();

struct GraphicsDriver;
class FontRealization;

// What a DC draws on: the surface, the driver that draws it and the calls
// it hooks there, and the device palette that colours are given in.
struct DrawingTarget {
    SURFOBJ* surface = nullptr;  // none: the DC cannot draw
    FLONG hooks = 0;             // HOOK_* of the surface
    FLONG graphicsCaps = 0;      // GCAPS_* of the device
    const GraphicsDriver* driver = nullptr;
    HPALETTE palette = nullptr;
};

// What every kind of DC shares: its lock, its drawing state and the states
// SaveDC put aside.
class DeviceContext : public KernelObject {
public:
    DeviceContext() : KernelObject(HandleKind::DeviceContext), state(initialDcState()) {}

    // Held for each call on the DC; recursive, as a printer's interface DLL
    // calls ExtEscape on the DC from inside its document events.
    std::recursive_mutex lock;
    DcState state;
    std::vector<DcState> saved;

    // The logical fonts realised on this DC, the latest used last: equal
    // LOGFONTs share one realisation whatever HFONT carries them (kept by
    // font_object.cpp, with the font table's generation each was matched in).
    struct RealizedFont {
        std::shared_ptr<FontRealization> realization;
        unsigned generation = 0;
    };
    std::vector<RealizedFont> realizedFonts;
    // Set once a realisation this DC made is used on another DC (memory and
    // display DCs of one transform share them through the HFONT): its glyphs
    // can then come back while it is among this DC's older ones.
    std::shared_ptr<std::atomic<bool>> realizationsLent = std::make_shared<std::atomic<bool>>(false);

    // The device's pixels per inch (LOGPIXELSX/Y), for the metric modes.
    virtual SIZE logPixels() const { return SIZE{96, 96}; }
    virtual DrawingTarget drawingTarget() { return {}; }
    // The pixels a clip can reach: the surface the DC draws on; none for a
    // DC without one.
    virtual RECTL surfaceBounds() { return RECTL{0, 0, 0, 0}; }

    // A window's DC: its window's pixels on the surface, which its layout
    // turns about; other DCs turn about their whole surface.
    std::optional<RECTL> windowArea;
    // Takes the layout's area afresh (a new window area, a new bitmap).
    void refreshLayoutArea();

    // SaveDC: the new level (1 for the first).
    int save();
    // RestoreDC: a level (1 .. saved) or a count back (-1 the last); false
    // for any other, nothing changed.
    bool restore(int level);
};

// The DC behind a handle, of any kind, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> dcGet(HDC hdc);

}  // namespace dx::gdi
