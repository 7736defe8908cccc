/*
 * Writes three pieces of PostScript into the job: the page metrics procedures with their call, the
 * per-page font flush and the overlay definitions in userdict. The dispatcher at the end picks a
 * writer by number, and the exported wrappers turn a null PDEV into FALSE before the writer runs.
 * Text goes out through put in generator mode, and a writer stops at its first failed step, so
 * FALSE can follow text already written.
 */
#include "pagefragments/page_fragments.h"

#include "access/derived_values.h"
#include "access/settings_by_id.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "placement/page_placement.h"
#include "templates/settings_reader.h"
#include "templates/template_dsl.h"
#include "templates/template_run.h"

#include <string>

namespace pscore {
namespace {

using tpl::at;

constexpr COLORREF kWhite = 0xFFFFFF;

TemplateSettings runSettings(const PdlPdev* pdev, BYTE* settings) {
    // Null settings fall back to the PDEV's own DEVMODE, but the size comes from the PDEV in both
    // cases.
    return {settings ? settings : pdev->prefix.pDevmode, pdev->prefix.iSettingsSize};
}

SettingsSource sourceOf(const PdlPdev* pdev, BYTE* settings) {
    return {pdev->prefix.pHostObject, settings ? settings : pdev->prefix.pDevmode};
}

// Text form only: these lines go into procedure bodies and must not become
// binary tokens.
bool put(PdlPdev* pdev, const char* format, auto... args) {
    char buffer[160];
    DWORD n = pdlFormatToBuffer(buffer, sizeof buffer, format, args...);
    // A text of 160 characters or more is refused whole instead of being written cut off.
    return n < sizeof buffer && pdlWriteString(pdev, buffer, kModeGenerator);
}

bool put(PdlPdev* pdev, const char* text) { return pdlWriteString(pdev, text, kModeGenerator) != FALSE; }

bool firstOfSheet(const PdlPdev* pdev) {
    // With one page per sheet every page counts as first; with four, only position 0 does.
    return pagesPerSheet(pdev, pdev->placement.externalLayout) == 1 || pdev->iSheetPosition == 0;
}

// The white fill colour, leaving the tracked drawing colour as it was.
bool putWhite(PdlPdev* pdev) {
    PdlGraphicsState* gs = pdev->pGraphicsState;
    if (!gs) return false;
    const COLORREF lastColour = gs->cache.lastColour;
    const LONG valid = gs->cache.fColourValid;
    // Clearing the flag makes pdlSetColor write the white even when the cache already holds it.
    gs->cache.fColourValid = 0;
    const bool ok = pdlSetColor(pdev, &kWhite) != FALSE;
    // The caller wraps the white in "gs ... gr", so the printer gets its former colour back and
    // the cache has to match that.
    gs->cache.lastColour = lastColour;
    gs->cache.fColourValid = valid;
    return ok;
}

bool pageStart(PdlPdev* pdev, const SettingsSource& source) {
    const bool epsPlain = (pdev->flags & kJobEpsPrinting) && !pdev->fSpecialPassThrough;
    const LONG resolution = epsPlain ? 72 : pdev->iResolution;
    if (!put(pdev, "/iRes %d def\n", resolution) || !put(pdev, "/NupPage %d def\n", pdev->iSheetPosition)) return false;
    // Later pages on a sheet keep the orientation its first page set.
    if (firstOfSheet(pdev)) pdev->iSheetOrientation = settings::iOrientation(source);
    return put(pdev, "startpage\n");
}

bool background(PdlPdev* pdev, bool macro) {
    // Outside macro mode the printer decides: a true macro_sent runs the empty branch. The closing
    // text below must be chosen by the same flag.
    if (!put(pdev, macro ? "gs clippath " : "macro_sent {}{ gs clippath ")) return false;
    return putWhite(pdev) && put(pdev, macro ? "fill gr\n" : "fill gr } ifelse\n");
}

bool pageMetrics(PdlPdev* pdev, BYTE* settings) {
    const SettingsSource source = sourceOf(pdev, settings);
    const bool macro = settings::iMacroMode(source) == 1;
    if (!put(pdev, "/pagemetrics {\n")) return false;
    if (!macro && !pageStart(pdev, source)) return false;
    if (!pdlWritePatternScale(pdev)) return false;
    if (!put(pdev, "%d select_cspace\n", settings::iColourModel(source))) return false;
    // Once per sheet only, since a second fill would cover the pages already placed there.
    if (settings::fNegative(source) && firstOfSheet(pdev) && !put(pdev, "gs clippath 1 g fill gr\n")) return false;
    PlacementRecord layout{};
    // The call that writes the transform also fills layout, which setmetrics needs below.
    if (!pdlPageTransform(pdev, kTransformBoth, &layout, FALSE, pdev->placement)) return false;
    if (!background(pdev, macro) || !put(pdev, "} bd\n")) return false;
    return put(pdev, "/setmetrics {\n/pagewidth %f def\n/pageheight %f def\n} bd\n", layout.width, layout.height) &&
           put(pdev, "setmetrics pagemetrics\n");
}

bool fontFlush(PdlPdev* pdev, BYTE* settings) {
    const TemplateSettings s = runSettings(pdev, settings);
    const bool perPage = tplReadSetting(s, at("fPerPage")) != 0 || tplReadSetting(s, at("fDSC")) >= 2;
    if (!perPage) return true;
    if (!pdlFlushFonts(pdev)) return false;
    // While the query flag is set, the fonts are flushed but the restore is left out.
    return (pdev->flags2 & kPagePageDeviceQueryArmed) || put(pdev, "PageSV restore\n");
}

bool overlayLayout(PdlPdev* pdev, BYTE* settings) {
    if (tplEpsOrMacro(runSettings(pdev, settings))) return true;
    PlacementRecord r{};
    if (!pdlPageTransform(pdev, kTransformFillRecord, &r, FALSE, pdev->placement)) return false;
    // Between begin and end, def stores into userdict and not into whichever dictionary was
    // current.
    return put(pdev, "\nuserdict begin\n") &&
           put(pdev, "/zel_overlayscalepostion %d def\n/zel_overlayscale %d def\n", r.scalePosition, r.scale) &&
           put(pdev, "/zel_overlaypagemarginx %f def\n/zel_overlaypagemarginy %f def\n", r.x, r.y) &&
           put(pdev, "/zel_overlaypagewidth %f def\n/zel_overlaypageheight %f def\n", r.width, r.height) &&
           put(pdev, "/zel_overlayimagewidth %f def\n/zel_overlayimageheight %f def\n", r.imageWidth, r.imageHeight) &&
           put(pdev, "/zel_overlayrotate %d def\n/zel_overlaylandscape %d def\n", r.rotation, r.landscape) &&
           put(pdev, "end\n");
}

}  // namespace

BOOL pdlWritePageMetrics(PdlPdev* pdev, BYTE* settings) noexcept {
    return pdev && pageMetrics(pdev, settings) ? TRUE : FALSE;
}

BOOL pdlWritePageFontFlush(PdlPdev* pdev, BYTE* settings) noexcept {
    return pdev && fontFlush(pdev, settings) ? TRUE : FALSE;
}

BOOL pdlWriteOverlayLayout(PdlPdev* pdev, BYTE* settings) noexcept {
    return pdev && overlayLayout(pdev, settings) ? TRUE : FALSE;
}

BOOL pdlWritePageFragment(PdlPdev* pdev, DWORD number, BYTE* settings) noexcept {
    switch (number) {
    case kFragmentPageMetrics:
        return pdlWritePageMetrics(pdev, settings);
    case kFragmentFontFlush:
        return pdlWritePageFontFlush(pdev, settings);
    case kFragmentOverlayLayout:
        return pdlWriteOverlayLayout(pdev, settings);
    default:
        // An unknown number succeeds without touching the PDEV, even a null one.
        return TRUE;
    }
}

}  // namespace pscore
