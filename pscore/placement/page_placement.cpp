/*
 * Gathers a device record's settings into one plain set of inputs, has a page transform planned
 * from them, and writes the resulting text to the job. It also decides whether a page opens a new
 * sheet and emits the pattern scale definitions. The caller's PlacementState supplies the external
 * layout and metrics, and keeps the sheet-start answer between calls.
 */
#include "placement/page_placement.h"

#include "access/derived_values.h"
#include "output/output_core.h"
#include <dx/text.h>

namespace pscore {
namespace {

// The whole name must match, ignoring case, so a name with a folder in front does not count. A
// zero code for setting 3021 means no.
bool isAcrobat(const SettingsSource& source) {
    DWORD code = settingCodeOf(source.host, 3021);
    if (code == 0) return false;
    std::u16string name = settingsView(source).wideText(code);
    return dx::compareNoCase(name, u"acrord32.exe") == 0 || dx::compareNoCase(name, u"acrobat.exe") == 0;
}

}  // namespace

PlacementInputs placementInputs(PdlPdev* pdev, const PlacementState& state, bool flip) noexcept {
    SettingsSource live = liveSettings(pdev);
    PlacementInputs in{};
    in.rotation = settings::wRotation(pdev);
    in.mirror = settings::fMirror(pdev);
    in.orientation = settings::iOrientation(pdev);
    in.scalePosition = settings::iScalePosition(pdev);
    in.outputDestination = settings::iOutputDestination(pdev);
    in.macroMode = settings::iMacroMode(pdev);
    in.separatorLines = settings::fMultiSeparatorLines(pdev);
    in.acrobatApplication = isAcrobat(live);
    in.passThroughOn = pdev->iPostScriptEscape == 1;
    in.epsEscape = (pdev->flags & kJobEpsPrinting) != 0;
    in.injectionMark = state.fInjectionMark != 0;
    in.flip = flip;
    in.pages = pagesPerSheet(pdev, state.externalLayout);
    // Needs the page count from the line above, so the order matters.
    in.grid = nupGridOf(live, in.pages);
    in.position = pdev->iSheetPosition;
    in.sheetOrientation = pdev->iSheetOrientation;
    in.resolution = pdev->iResolution;
    in.metrics = state.metrics;
    return in;
}

// The record is filled before the text is written, so it holds the plan even when the write fails
// and FALSE is returned.
BOOL pdlPageTransform(PdlPdev* pdev, LONG mode, PlacementRecord* record, BOOL flip, const PlacementState& state) noexcept {
    if (!pdev) return FALSE;
    const bool write = (mode & kTransformWrite) != 0;
    const bool fill = (mode & kTransformFillRecord) != 0;
    if (fill && !record) return FALSE;
    try {
        PageTransformPlan plan = planPageTransform(placementInputs(pdev, state, flip != 0), write);
        if (fill) *record = plan.record;
        if (write && !pdlWriteString(pdev, plan.text.c_str(), kModeGenerator)) return FALSE;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL pdlWritePageTransform(PdlPdev* pdev, const PlacementState& state) noexcept {
    return pdlPageTransform(pdev, kTransformWrite, nullptr, FALSE, state);
}

LONG pdlSheetStarts(PdlPdev* pdev, PlacementState& state) noexcept {
    if (!pdev) return 1;
    // Zero means not yet determined; 1 makes every page start a sheet, -1 leaves it to the checks
    // below. Later changes to the event entry go unnoticed once this is set.
    if (state.sheetStartCache == 0) {
        const ds::PsModelRecord& record = psModelRecord(pdev->prefix.pHostObject);
        state.sheetStartCache = record.pJobEvents[2] ? -1 : 1;  // the page-start event (32772)
    }
    if (state.sheetStartCache == 1 || pdev->iSheetPosition == 0) return 1;
    if (pagesPerSheet(pdev, state.externalLayout) < 2) return 1;
    bool breakPending = (pdev->flags2 & (kPageDuplexBreakPending | kPageSheetBreakPending)) != 0;
    // With 4 pages per sheet and position 2, the result is 1 only if both the reset flag and a
    // pending break are set.
    return (pdev->flags & kJobResetInDocument) && breakPending ? 1 : 0;
}

// Scales are in hundredths: 150 becomes "150 100 div", or 1.5. An empty result signals failure to
// pdlWritePatternScale.
std::string patternScaleText(PdlPdev* pdev) noexcept {
    try {
        ds::ResolutionScale scale = resolutionScale(liveSettings(pdev), pdev->iResolution);
        return "/patXScale " + std::to_string(scale.xScale) + " 100 div def\n/patYScale " +
               std::to_string(scale.yScale) + " 100 div def\n";
    } catch (...) {
        return {};
    }
}

BOOL pdlWritePatternScale(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    std::string text = patternScaleText(pdev);
    return !text.empty() && pdlWriteString(pdev, text.c_str(), kModeGenerator);
}

LONG pdlQueryExternalLayout(ds::HostObject* host, PdlPdev* pdev, BYTE* settings) noexcept {
    // Preset to 1, the answer when there is no query function or it leaves the block untouched.
    LONG block[2] = {1, 1};
    if (host && host->pfnRenderQuery) {
        auto query = reinterpret_cast<RenderQueryFn>(host->pfnRenderQuery);
        query(host, pdev, settings, 0, kRenderQueryExternalLayout, block);
    }
    return block[1];
}

}  // namespace pscore
