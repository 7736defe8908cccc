// Which escapes the generator offers. Some depend on the identify mode an
// application chose and on whether the settings permit PostScript escapes.
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"

namespace pscore::escapes {
namespace {

bool inRange(ULONG escape, ULONG first, ULONG last) { return escape >= first && escape <= last; }

bool alwaysOffered(ULONG escape) {
    switch (escape) {
        case QUERYESCSUPPORT: case SETCOPYCOUNT: case GETDEVICEUNITS: case kEscGetPageCount: case kEscWatermarkMode:
        case kEscSetSheetValue: case kEscSetPageRect: case kEscSetPageTransform: case kEscPageDeviceQuery:
        case kEscDriverQuery:
            return true;
        default:
            return inRange(escape, kEscBeginPath, kEscEndPath) || inRange(escape, kEscGetSettings, kEscGetSettingsSize) ||
                   inRange(escape, kEscSetTotalPhysicalPages, kEscSetRepeat);
    }
}

bool offeredWhenPermitted(ULONG escape) {
    switch (escape) {
        case GETTECHNOLOGY: case EPSPRINTING: case POSTSCRIPT_DATA: case POSTSCRIPT_IGNORE: case 520:
        case kEscDownloadHeader: case POSTSCRIPT_INJECTION: case GET_PS_FEATURESETTING: case kEscEpsPrinting2:
            return true;
        default:
            return inRange(escape, 4565, 4568);
    }
}

// The model names a setting that enables POSTSCRIPT_IDENTIFY.
bool identifyOffered(PdlPdev* pdev) {
    DWORD code = psModelRecord(pdev->prefix.pHostObject).identifyEscapeCode;
    return code != 0 && readSettingCode(liveSettings(pdev), code) != 0;
}

}  // namespace

bool escapeSupported(PdlPdev* pdev, ULONG escape) noexcept {
    if (alwaysOffered(escape)) return true;
    switch (escape) {
        case PASSTHROUGH: return pdev->iIdentifyMode != 1;
        case POSTSCRIPT_PASSTHROUGH: return pdev->iIdentifyMode != 0 && postScriptEscapesAllowed(pdev);
        case POSTSCRIPT_IDENTIFY: return identifyOffered(pdev);
        default: return offeredWhenPermitted(escape) && postScriptEscapesAllowed(pdev);
    }
}

ULONG queryEscapeSupport(PdlPdev* pdev, ULONG escape) noexcept {
    if (escape == SETCOPYCOUNT) return static_cast<ULONG>(pdev->iCopyLimit);
    if (inRange(escape, kEscSetPageOrigin, kEscComment)) return 0;
    return escapeSupported(pdev, escape) ? 1 : 0;
}

}  // namespace pscore::escapes
