// What the escapes tell of the job and its settings: the live settings
// buffer (PDLESC_GETSETTINGS, PDLESC_SETSETTINGS) and the feature settings of GET_PS_FEATURESETTING.
#include "access/derived_values.h"
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include <pscore/settings_blob.h>

#include <algorithm>

namespace pscore::escapes {
namespace {

// Either setting alone is enough. featureSetting uses this wider test for the first value of
// feature 1 and the destination alone for the second.
bool epsOutput(const PdlPdev* pdev) {
    return settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
}

bool level3(const PdlPdev* pdev) {
    // The mask drops the low 12 bits, so the comparison works in steps of 4096: 0x2FFF becomes
    // 8192 and fails, 0x3001 becomes 12288 and passes.
    const DWORD version = psModelRecord(pdev->prefix.pHostObject).dwPostScriptVersion & ~0xFFFu;
    return version > 8192 && settings::fPSLev3(pdev) != 0;
}

LONG protocolFeature(LONG protocol) {
    switch (protocol) {
        case 0: return 3;  // binary
        case 1: return 0;  // ASCII
        case 2: return 1;  // BCP
        case 3: return 2;  // TBCP
        default: return 0;
    }
}

// The output a feature answers with.
ULONG featureSize(DWORD feature) {
    switch (feature) {
        case 1: return 2 * sizeof(LONG);
        case 3: return 5 * sizeof(LONG);
        default: return sizeof(LONG);
    }
}

}  // namespace

ULONG getSettings(EscapeCall& call) {
    if (!call.out.given() || !call.pdev->prefix.pDevmode) return invalidEscape(0);
    // A buffer shorter than the settings gets only their first bytes, and the answer is still 1;
    // settingsSize gives the length needed for a full copy.
    call.out.put(call.pdev->prefix.pDevmode, std::min(call.out.size(), call.pdev->prefix.iSettingsSize));
    return 1;
}

ULONG setSettings(EscapeCall& call) {
    // The copy below takes its length from the input, so this test has to come first.
    if (!isOwnSettingsBuffer(call.pdev->prefix, call.in.all())) return invalidEscape(0);
    std::memcpy(call.pdev->prefix.pDevmode, call.in.all().data(), call.in.size());
    return 1;
}

ULONG featureSetting(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    if ((pdev->iIdentifyMode != 0 && pdev->iIdentifyMode != 1) || !postScriptEscapesAllowed(pdev))
        return kEscapeFailed;
    const std::optional<DWORD> feature = call.in.read<DWORD>(0);
    if (!feature) return invalidEscape(kEscapeFailed);
    if (*feature > 6) return kEscapeFailed;
    // One size serves this check and the final put; its largest case, five values, is also the
    // length of answer.
    if (!call.out.holds(featureSize(*feature))) return invalidEscape(0);
    LONG answer[5] = {};
    switch (*feature) {
        case 0: answer[0] = pagesPerSheet(pdev, pdev->placement.externalLayout) > 1; break;
        case 1:
            // A destination of 2 gives 1 and 1; fDSC at 2 with neither EPS setting gives 1 and 0.
            answer[0] = settings::fDSC(pdev) == 2 || epsOutput(pdev);
            answer[1] = settings::iOutputDestination(pdev) == 2;
            break;
        case 2: answer[0] = level3(pdev) ? 3 : 2; break;
        case 3: answer[0] = -1; break;
        case 4: answer[0] = settings::fMirror(pdev) > 0; break;
        case 5: answer[0] = settings::fNegative(pdev) > 0; break;
        case 6: answer[0] = protocolFeature(settings::fOutputProtocol(pdev)); break;
    }
    call.out.put(answer, featureSize(*feature));
    return 1;
}

}  // namespace pscore::escapes
