// wmLayoutFromRecord: the print path's record as a drawing record.
#include "render/layout_from_record.h"

#include "params/model_params.h"

#include <win/strings.h>

namespace wm {
namespace {

// Up to `limit` characters of a terminated text, always terminated.
void copyText(WCHAR* to, const WCHAR* from, int limit) {
    // Writes up to limit + 1 characters with the terminator, so a limit of 99 needs room for 100.
    int n = 0;
    for (; n < limit && from[n]; ++n) to[n] = from[n];
    to[n] = 0;
}

}  // namespace

void wmLayoutFromRecord(HDC dc, BYTE* settings, const WatermarkRecord& record, WatermarkLayout& out,
                        const WatermarkBlock& block, const ds::HostObject* host) noexcept {
    copyText(out.szText, record.szText, 99);
    LOGFONTW& lf = out.lf;
    lf = LOGFONTW{};
    lf.lfHeight = record.iSize;
    // Folds the angle into -1800..1800, keeping its direction: 3150 becomes -450 and -2700 becomes
    // 900, while 1800 stays.
    LONG angle = record.iAngle % 3600;
    if (angle > 1800) angle -= 3600;
    if (angle < -1800) angle += 3600;
    lf.lfEscapement = lf.lfOrientation = angle;
    lf.lfWeight = record.iWeight;
    lf.lfItalic = static_cast<BYTE>(record.fItalic);
    lf.lfCharSet = static_cast<BYTE>(record.iCharSet);
    lf.lfOutPrecision = 4;  // OUT_TT_PRECIS
    copyText(lf.lfFaceName, record.szFace, LF_FACESIZE - 1);
    out.crColour = RGB(record.iRed, record.iGreen, record.iBlue);
    // Only an answer of exactly 1 turns a style word on; the two flags then pick one of four
    // styles.
    const bool transparent = wmGetTransparent(host, settings, block.fTransparent) == 1;
    const bool outline = wmGetOutline(host, settings, block.fOutline) == 1;
    out.iStyle = transparent && outline ? kStyleTransparentOutline
                 : transparent          ? kStyleTransparentFilled
                 : outline              ? kStyleOpaqueOutline
                                        : kStyleOpaqueFilled;
    // A twelfth of the text size in device pixels: size 100 at 600 dpi gives 8. Small sizes round
    // to 0 and are raised to 1.
    const LONG pen = MulDiv(record.iSize, GetDeviceCaps(dc, LOGPIXELSY), 7200);
    out.iPenWidth = pen < 1 ? 1 : pen;
    // Stored offsets are hundredths of a model unit, and the division drops the fraction towards
    // zero: -150 becomes -1.
    out.x = record.x / 100;
    out.y = record.y / 100;
}

}  // namespace wm
