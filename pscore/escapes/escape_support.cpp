// Which escapes the generator offers. Some depend on the identify mode an
// application chose and on whether the settings permit PostScript escapes.
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"

namespace pscore::escapes {
namespace {

// Decides which escape numbers an application is told are supported. escapeSupported tries the
// unconditional list first, then the escapes tied to the identify mode, then those that need the
// PostScript permission. queryEscapeSupport turns that into 1 or 0 after taking out the copy limit
// and the unreported range. Ranges include both ends.
bool inRange(ULONG escape, ULONG first, ULONG last) { return escape >= first && escape <= last; }

bool alwaysOffered(ULONG escape) {
    switch (escape) {
        case QUERYESCSUPPORT: case SETCOPYCOUNT: case GETDEVICEUNITS: case PDLESC_GETPAGECOUNT:
        case PDLESC_WATERMARKMODE: case PDLESC_SETSHEETVALUE: case PDLESC_SETPAGERECT: case PDLESC_SETPAGETRANSFORM:
        case PDLESC_PAGEDEVICEQUERY: case PDLESC_DRIVERQUERY:
            return true;
        default:
            return inRange(escape, BEGIN_PATH, END_PATH) ||
                   inRange(escape, PDLESC_GETSETTINGS, PDLESC_GETSETTINGSSIZE) ||
                   inRange(escape, PDLESC_SETTOTALPHYSICALPAGES, PDLESC_SETREPEAT);
    }
}

bool offeredWhenPermitted(ULONG escape) {
    switch (escape) {
        case GETTECHNOLOGY: case EPSPRINTING: case POSTSCRIPT_DATA: case POSTSCRIPT_IGNORE: case 520:
        case DOWNLOADHEADER: case POSTSCRIPT_INJECTION: case GET_PS_FEATURESETTING: case PDLESC_EPSPRINTING:
            return true;
        default:
            return inRange(escape, 4565, SPCLPASSTHROUGH2);
    }
}

// The model names a setting that enables POSTSCRIPT_IDENTIFY.
bool identifyOffered(PdlPdev* pdev) {
    // A zero identifyEscapeCode means there is no setting to look up, so the live settings are not
    // read.
    DWORD code = psModelRecord(pdev->prefix.pHostObject).identifyEscapeCode;
    return code != 0 && readSettingCode(liveSettings(pdev), code) != 0;
}

}  // namespace

bool escapeSupported(PdlPdev* pdev, ULONG escape) noexcept {
    if (alwaysOffered(escape)) return true;
    switch (escape) {
        case PASSTHROUGH: return pdev->iIdentifyMode != 1;
        // Only mode 0 refuses here; -1 and 1 both pass and leave the decision to the permission.
        case POSTSCRIPT_PASSTHROUGH: return pdev->iIdentifyMode != 0 && postScriptEscapesAllowed(pdev);
        case POSTSCRIPT_IDENTIFY: return identifyOffered(pdev);
        default: return offeredWhenPermitted(escape) && postScriptEscapesAllowed(pdev);
    }
}

ULONG queryEscapeSupport(PdlPdev* pdev, ULONG escape) noexcept {
    // This must come before the general test, because SETCOPYCOUNT is also in the unconditional
    // list and would answer 1 instead of the limit.
    if (escape == SETCOPYCOUNT) return static_cast<ULONG>(pdev->iCopyLimit);
    if (inRange(escape, PDLESC_SETPAGEORIGIN, PDLESC_COMMENT)) return 0;
    return escapeSupported(pdev, escape) ? 1 : 0;
}

}  // namespace pscore::escapes
