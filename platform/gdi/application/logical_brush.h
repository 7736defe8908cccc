// Brushes as applications make them (solid, hatched, DIB pattern), with the
// driver's realisations of each kept per PDEV and colours.
#pragma once

#include "gdi_object.h"
#include "win/winddi.h"

#include <compare>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace dx::gdi {

class LogicalBrush final : public GdiObject {
public:
    LogicalBrush() : GdiObject(OBJ_BRUSH) {}

    UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED, BS_DIBPATTERNPT
    COLORREF color = 0;     // solid colour, or the hatch lines' colour
    int hatch = 0;          // HS_*
    std::vector<BYTE> packedDib;  // a pattern brush's own copy of its packed DIB
    HBITMAP sourceBitmap = nullptr;  // the bitmap of a BS_PATTERN brush, as GetObjectW reports it
    bool takesDcColor = false;    // the stock DC brush and DC pen: solid in the DC's colour

    // A realisation is made for one PDEV; a hatch's also depends on the two
    // colours it is drawn in (the hatch colour and the DC's background).
    struct RealizationKey {
        HDEV device = nullptr;  // the PDEV's engine device, unique while it lives
        COLORREF foreground = 0;
        COLORREF background = 0;
        auto operator<=>(const RealizationKey&) const = default;
    };
    std::mutex realizationLock;
    std::map<RealizationKey, std::shared_ptr<const std::vector<BYTE>>> realizations;
    ULONG realizationsMade = 0;  // DrvRealizeBrush calls that succeeded
};

// The 8 x 8 one-bit pattern of a hatch style, rows from the top, bit 7 the
// left pixel, 1 where the hatch line is.
const BYTE* hatchPattern(int hatch);

// Takes a copy of a packed DIB for a pattern brush: its length comes from
// its header; DIB_PAL_COLORS indices become the default palette's colours.
// False for a header no DIB can have.
bool patternBrushTake(LogicalBrush& brush, const void* packedDib, UINT usage);

// The brush a drawing uses: the brush itself, or for the stock DC brush and
// DC pen a solid brush of the DC's colour for it.
std::shared_ptr<LogicalBrush> brushAsDrawn(const std::shared_ptr<LogicalBrush>& brush, COLORREF dcColor);

// Makes a brush; null with ERROR_INVALID_PARAMETER for a style it cannot take.
std::shared_ptr<LogicalBrush> brushCreate(const LOGBRUSH& logical);

}  // namespace dx::gdi
