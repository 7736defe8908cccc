/*
 * Turns the paper rectangle of the live settings into the PDEV's page fields by running one
 * field-by-field conversion with two unit functions. The point values are made first, because the
 * saved copy and the placement metrics are taken from them.
 */
#include "lifecycle/page_metrics.h"

#include "access/derived_values.h"
#include "output/output_core.h"

#include <utility>

namespace pscore {

LONG pdlModelToPoints(LONG value) noexcept { return pdlFromModelUnits(value, kModelUnitsPerInch); }

LONG pdlModelToPixels(LONG value, LONG resolution) noexcept {
    // Half the divisor is added so that the division rounds: 103 at 72 gives 7416 + 150 = 7566,
    // hence 25 where truncation gives 24.
    const LONGLONG scaled = static_cast<LONGLONG>(value) * resolution + kModelUnitsPerInch / 2;
    return static_cast<LONG>(scaled / kModelUnitsPerInch);
}

namespace {

template <class F>
PdlPageRect convert(const PaperRectangle& r, F f) {
    return PdlPageRect{f(r.paperWidth),      f(r.paperHeight), f(r.printableWidth),
                       f(r.printableHeight), f(r.leftMargin),  f(r.topMargin)};
}

PdlPageRect exchanged(PdlPageRect r) {
    std::swap(r.width, r.height);
    std::swap(r.imageableWidth, r.imageableHeight);
    std::swap(r.leftMargin, r.topMargin);
    return r;
}

bool landscape(const PdlPdev* pdev) { return settings::iOrientation(pdev) != 0; }

}  // namespace

BOOL pdlComputePageMetrics(PdlPdev* pdev) noexcept {
    PaperRectangle paper{};
    if (!paperRectangle(liveSettings(pdev), paper)) return FALSE;
    const LONG resolution = pdlEffectiveResolution(pdev);
    pdev->pagePoints = convert(paper, pdlModelToPoints);
    // Exchanging the sides of a landscape page gives the saved copy its portrait form.
    pdev->savedPagePoints = landscape(pdev) ? exchanged(pdev->pagePoints) : pdev->pagePoints;
    pdev->prefix.pageRect = convert(paper, [resolution](LONG v) { return pdlModelToPixels(v, resolution); });
    const PdlPageRect& p = pdev->pagePoints;
    pdev->placement.metrics = PageMetrics{p.leftMargin, p.topMargin, p.imageableWidth, p.imageableHeight, p.width, p.height};
    return TRUE;
}

}  // namespace pscore
