// The choice between outline and bitmap fonts, and the limits behind it.
#include <cmath>

#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "download/font_download.h"
#include "download/outline_limits.h"
#include "fonts/font_transform.h"
#include "output/output_core.h"
#include <win/strings.h>

namespace pscore {
namespace {

constexpr LONG kDefaultLow = 12;
constexpr LONG kDefaultHigh = 72;
// In font units before the division by 16 in precisionLimit, which makes it 625.
constexpr LONG kDefaultPrecision = 10000;

enum DownloadFormat : LONG { kFormatType1 = 0, kFormatType3 = 1, kFormatType42 = 2, kFormatType3Only = 3 };

// A threshold in points from its unit and value settings.
LONG threshold(PdlPdev* pdev, DWORD unitCode, DWORD valueCode, LONG fallback) {
    // Both codes are needed: with either one zero the fallback stands and no setting is read.
    if (unitCode == 0 || valueCode == 0) return fallback;
    const SettingsSource live = liveSettings(pdev);
    const LONG unit = readSettingCode(live, unitCode);
    const LONG value = readSettingCode(live, valueCode);
    // A resolution of zero or less counts as 1, so the division in case 2 cannot be by zero.
    const LONGLONG resolution = pdev->iResolution > 0 ? pdev->iResolution : 1;
    switch (unit) {
        // Hundredths of an inch to points, cut to whole points: 50 gives 50 * 72 / 100 = 36. The
        // product is taken in 64 bits so that a large setting does not overflow.
        case 1: return static_cast<LONG>(static_cast<LONGLONG>(value) * 72 / 100);
        // Device pixels to points: 300 at 600 dpi gives 36.
        case 2: return static_cast<LONG>(static_cast<LONGLONG>(value) * 72 / resolution);
        default: return value;
    }
}

LONG precisionLimit(PdlPdev* pdev, const ds::PsModelRecord& record) {
    LONG value = record.downloadLimitCode ? readSettingCode(liveSettings(pdev), record.downloadLimitCode)
                                          : record.iDownloadLimit;
    // With a table in the record, the value read above is an index into it rather than the limit
    // itself. An index outside the table gives 0, which the next step turns into the default.
    if (record.iDownloadLimitCount && record.pDownloadLimits) {
        value = value >= 0 && static_cast<DWORD>(value) < record.iDownloadLimitCount ? record.pDownloadLimits[value] : 0;
    }
    if (value <= 0) value = kDefaultPrecision;
    // At least 1, since a limit below 16 would otherwise divide to 0.
    return value / 16 > 0 ? value / 16 : 1;
}

}  // namespace

OutlineLimits pdlOutlineLimits(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev->pFontState;
    // The known flag is set only once a font state exists to hold the other two limits. Until then
    // each call reads the thresholds again and answers with defaults for the rest.
    if (!pdev->fTextThresholdsKnown || !fonts) {
        const ds::PsModelRecord& record = psModelRecord(pdev->prefix.pHostObject);
        pdev->textDownloadThresholds[0] = threshold(pdev, record.type1ThresholdModeCode, record.type1ThresholdCode, kDefaultLow);
        pdev->textDownloadThresholds[1] = threshold(pdev, record.secondThresholdUnitCode, record.secondThresholdCode, kDefaultHigh);
        if (fonts) {
            fonts->fType42Thresholds =
                record.thirdThresholdCode ? readSettingCode(liveSettings(pdev), record.thirdThresholdCode) != 0 : FALSE;
            fonts->iPrecisionLimit = precisionLimit(pdev, record);
            pdev->fTextThresholdsKnown = 1;
        }
    }
    return {pdev->textDownloadThresholds[0], pdev->textDownloadThresholds[1], fonts ? fonts->fType42Thresholds : FALSE,
            fonts ? fonts->iPrecisionLimit : kDefaultPrecision / 16};
}

// Answers the em height in 1/256 points, or -1 when it cannot be measured. The transformed length
// is in 1/16 pixels, so 16 * 72 / resolution brings it there: 100 pixels at 600 dpi are 1600, and
// 1600 * 1152 / 600 = 3072, which is 12 * 256.
LONG pdlEmSizeOf(const PdlPdev* pdev, XFORMOBJ* xo, LONG emUnits) noexcept {
    if (!xo || emUnits <= 0) return -1;
    // The em vector (0, em) in 28.4 device units, as the engine maps it.
    POINTL up{0, emUnits};
    POINTFIX device{};
    if (!XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &up, &device)) return -1;
    const LONG resolution = pdlEffectiveResolution(pdev);
    if (resolution <= 0) return -1;
    return MulDiv(pdlVectorLength(device.x, device.y), 16 * 72, resolution);
}

LONG pdlTrueTypeEmSize(PdlPdev* pdev, FONTOBJ* fo) noexcept {
    const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
    return ifi ? pdlEmSizeOf(pdev, FONTOBJ_pxoGetXform(fo), ifi->fwdUnitsPerEm) : -1;
}

// Turns 1/256 points into 1/256 pixels: 3072 at 600 dpi gives 25600, or 100 pixels. The result is
// clamped to plus or minus 0x7FFFFFFF instead of wrapping.
LONG pdlPlainFontScale(const PdlPdev* pdev, LONG emSize) noexcept {
    const LONGLONG s = static_cast<LONGLONG>(emSize) * pdlEffectiveResolution(pdev) / 72;
    return s > 0x7FFFFFFF ? 0x7FFFFFFF : s < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<LONG>(s);
}

BOOL pdlWantOutline(PdlPdev* pdev, FONTOBJ* fo) noexcept {
    if (!pdev || !fo || !(fo->flFontType & FO_TYPE_TRUETYPE)) return FALSE;
    const LONG emSize = pdlTrueTypeEmSize(pdev, fo);
    // A failed measurement means bitmaps, whatever the format.
    if (emSize < 0) return FALSE;
    const OutlineLimits limits = pdlOutlineLimits(pdev);
    const LONG format = settings::iDownloadFontFmt(pdev);
    // This must come before the size checks: format 2 gives outlines even below the low limit
    // unless the model holds it to the thresholds.
    if (format == kFormatType42 && !limits.type42Thresholds) return TRUE;
    // The fraction is dropped, so 72.9 points still count as 72 and stay within a high limit of
    // 72.
    const LONG points = emSize / 256;
    if (points < limits.low) return FALSE;
    if (points > limits.high) return TRUE;
    // Sizes from low to high, both ends included, go by format: the two Type 3 formats take
    // bitmaps, the others outlines.
    return format != kFormatType3 && format != kFormatType3Only;
}

}  // namespace pscore
