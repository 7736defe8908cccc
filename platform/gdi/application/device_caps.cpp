// GetDeviceCaps of a printer DC, from the GDIINFO and DEVINFO its driver
// filled, of a memory DC, from those of the device it is like, and of a
// display DC, from the screen's.
#include "display_dc.h"
#include "memory_dc.h"
#include "printer_dc.h"

#include "win/errors.h"

using namespace dx::gdi;

namespace {

// What GDI itself draws for any printer, whatever the driver reports.
constexpr int kCurveCaps = 0x01ff;
constexpr int kLineCaps = 0x00fe;
constexpr int kPolygonalCaps = 0x00ff;
constexpr int kClipCaps = 1;  // CP_RECTANGLE
constexpr int kRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;

// A size in millimetres; a driver may give it negated in micrometres.
int millimetres(ULONG size) {
    // The field is unsigned, so the cast is what makes a negated size show up as a negative
    // number.
    LONG value = static_cast<LONG>(size);
    // Widening before the negation keeps the lowest LONG from overflowing, and adding 500 rounds
    // to the nearest millimetre: -215900 gives 216400 / 1000 = 216.
    return value < 0 ? static_cast<int>((-static_cast<LONGLONG>(value) + 500) / 1000) : value;
}

// Takes no lock itself, so a caller whose device data can change must hold that DC's lock
// throughout the call.
int capability(const GDIINFO& gi, const DEVINFO& di, int index) {
    switch (index) {
        case DRIVERVERSION: return static_cast<int>(gi.ulVersion);
        case TECHNOLOGY: return static_cast<int>(gi.ulTechnology);
        case HORZSIZE: return millimetres(gi.ulHorzSize);
        case VERTSIZE: return millimetres(gi.ulVertSize);
        case HORZRES: return static_cast<int>(gi.ulHorzRes);
        case VERTRES: return static_cast<int>(gi.ulVertRes);
        case BITSPIXEL: return static_cast<int>(gi.cBitsPixel);
        case PLANES: return static_cast<int>(gi.cPlanes);
        case NUMBRUSHES:
        // Above 8 bits a pixel the count is reported as -1, meaning too many to list; at 8 or
        // fewer it is the driver's own number.
        case NUMPENS: return gi.cBitsPixel > 8 ? -1 : static_cast<int>(gi.ulNumColors);
        case NUMMARKERS: return 0;
        case NUMFONTS: return static_cast<int>(di.cFonts);
        case NUMCOLORS: return gi.cBitsPixel > 8 ? -1 : static_cast<int>(gi.ulNumColors);
        case PDEVICESIZE: return 0;
        case CURVECAPS: return kCurveCaps;
        case LINECAPS: return kLineCaps;
        case POLYGONALCAPS: return kPolygonalCaps;
        case TEXTCAPS: return static_cast<int>(gi.flTextCaps);
        case CLIPCAPS: return kClipCaps;
        // The driver's flags can only add to what GDI offers; a driver cannot take one of GDI's
        // abilities away.
        case RASTERCAPS: return kRasterCaps | static_cast<int>(gi.flRaster);
        case ASPECTX: return static_cast<int>(gi.ulAspectX);
        case ASPECTY: return static_cast<int>(gi.ulAspectY);
        case ASPECTXY: return static_cast<int>(gi.ulAspectXY);
        case LOGPIXELSX: return static_cast<int>(gi.ulLogPixelsX);
        case LOGPIXELSY: return static_cast<int>(gi.ulLogPixelsY);
        case SIZEPALETTE: return static_cast<int>(gi.ulNumPalReg);
        // This and COLORRES describe palette hardware, so both are 0 on a device without palette
        // registers.
        case NUMRESERVED: return gi.ulNumPalReg ? 20 : 0;
        // The three channel depths are added, so 8, 8 and 8 give 24.
        case COLORRES: return gi.ulNumPalReg ? static_cast<int>(gi.ulDACRed + gi.ulDACGreen + gi.ulDACBlue) : 0;
        case PHYSICALWIDTH: return gi.szlPhysSize.cx;
        case PHYSICALHEIGHT: return gi.szlPhysSize.cy;
        case PHYSICALOFFSETX: return gi.ptlPhysOffset.x;
        case PHYSICALOFFSETY: return gi.ptlPhysOffset.y;
        case SCALINGFACTORX:
        case SCALINGFACTORY: return 0;
        case VREFRESH: return static_cast<int>(gi.ulVRefresh);
        // There is no desktop larger than the device, so these two repeat HORZRES and VERTRES.
        case DESKTOPHORZRES: return static_cast<int>(gi.ulHorzRes);
        case DESKTOPVERTRES: return static_cast<int>(gi.ulVertRes);
        case BLTALIGNMENT: return static_cast<int>(gi.ulBltAlignment);
        case SHADEBLENDCAPS: return static_cast<int>(gi.flShadeBlend);
        case COLORMGMTCAPS: return 0;
        // An unknown index gives the same 0 as a capability that is really absent, and no error is
        // set here to tell them apart.
        default: return 0;
    }
}

}  // namespace

// The printer lookup comes last, and its failure sets ERROR_INVALID_HANDLE, so a handle of no kind
// gives 0 with that error.
int GetDeviceCaps(HDC hdc, int index) noexcept {
    if (auto memory = memoryDcGet(hdc)) {
        // The device it is like, whatever bitmap it holds.
        std::lock_guard guard(memory->lock);
        return capability(memory->gdiInfo, memory->devInfo, index);
    }
    if (auto display = displayDcGet(hdc)) return capability(display->gdiInfo, display->devInfo, index);
    auto dc = printerDcGet(hdc);
    if (!dc) return 0;
    std::lock_guard guard(dc->lock);
    // ResetDCW replaces the whole PDEV under this same lock, so holding it keeps the two
    // structures from changing halfway through a read. An information DC answers here too, since
    // it has a PDEV even without a drawing surface.
    return capability(dc->pdev.gdiInfo, dc->pdev.devInfo, index);
}
