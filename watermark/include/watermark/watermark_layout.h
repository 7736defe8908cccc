// The renderer's records, as the module's drawing entries take them.
#pragma once

#include <win/gdi.h>
#include <win/types.h>

#include <cstddef>

namespace wm {

// The drawing record. Slot 3 of the WatermarkFuncTable copies a caller's
// record whole, so its fields keep this order and these sizes.
struct WatermarkLayout {
    WCHAR szText[100];  // zero-terminated
    // lfHeight the size in points (positive), lfEscapement = lfOrientation
    // the signed angle in tenths of a degree.
    LOGFONTW lf;
    COLORREF crColour;
    LONG x;              // the text centre from the page centre, in iUnitsPerInch
    LONG y;              // the same downwards
    LONG iPenWidth;      // outline pen, device units
    LONG iUnitsPerInch;  // of x, y and the page extent; read by slot 3 only
    LONG iStyle;         // WatermarkStyle
};
static_assert(offsetof(WatermarkLayout, lf) == 200 && offsetof(WatermarkLayout, crColour) == 292 &&
                  offsetof(WatermarkLayout, x) == 296 && offsetof(WatermarkLayout, iStyle) == 312 &&
                  sizeof(WatermarkLayout) == 316,
              "slot 3 copies the record whole");

enum WatermarkStyle : LONG {
    kStyleOpaqueFilled = 0,
    kStyleTransparentFilled = 1,
    kStyleOpaqueOutline = 2,
    kStyleTransparentOutline = 3,
};

// What slots 0 and 3 may know of the printed page.
struct WatermarkPageInfo {
    LONG iKind;                // 0: no page number, no orientation; 1: both
    LONG fOrientationApplies;  // 1: the orientation below turns the page
    SHORT iRotation;           // the page's rotation in degrees
    SHORT iOrientation;        // 90 or 270 turn the page, other values none
    SHORT iPageNumber;         // read when iKind is 1
    LONG iPageHeight;          // in the page's units, for the 90/270 mapping
};
static_assert(offsetof(WatermarkPageInfo, iRotation) == 8 && offsetof(WatermarkPageInfo, iOrientation) == 10 &&
                  offsetof(WatermarkPageInfo, iPageNumber) == 12 && offsetof(WatermarkPageInfo, iPageHeight) == 16 &&
                  sizeof(WatermarkPageInfo) == 20,
              "the fields in their order, each at its natural alignment");

}  // namespace wm
