// The escapes that steer how a page is drawn: the watermark module's mode
// (PDLESC_WATERMARKMODE) and the journal player's page origin, page
// rectangle and page transform (PDLESC_SETPAGEORIGIN, PDLESC_SETPAGERECT,
// PDLESC_SETPAGETRANSFORM).
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/pass_through_bracket.h"
#include "gstate/path_text.h"
#include "jobctl/job_control.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "lifecycle/device_info.h"
#include "placement/page_placement.h"
#include "templates/injection_list.h"
#include "pdevtemplates/pdev_templates.h"
#include <win/strings.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

namespace pscore::escapes {
namespace {

constexpr WORD kWatermarkPattern = 21;
constexpr LONG kRop2CopyPen = 13;

// Runs write with EPS printing, the injections and the special
// pass-through set aside, so that the sheet's N-up transform is written as
// for a plain page.
template <class Write>
bool asPlainPage(PdlPdev* pdev, Write write) {
    const DWORD eps = pdev->flags & kJobEpsPrinting;
    void* injections = pdev->pInjections;
    const LONG special = pdev->fSpecialPassThrough;
    pdev->flags &= ~kJobEpsPrinting;
    pdev->pInjections = nullptr;
    pdev->fSpecialPassThrough = 0;
    const bool ok = write();
    pdev->flags |= eps;
    pdev->pInjections = injections;
    pdev->fSpecialPassThrough = special;
    return ok;
}

bool haveInjections(const PdlPdev* pdev) {
    const auto* list = static_cast<const InjectionList*>(pdev->pInjections);
    return list && !list->empty();
}

// The colour space of transparent watermark drawing: the pattern over the
// page's colour space.
const char* patternSpace(PdlPdev* pdev) {
    const LONG model = settings::iColourModel(pdev);
    if (!pdlDevmodeColour(pdev) || model == 0) return "[/Pattern /DeviceGray] setcolorspace\n";
    if (model == 1) return "[/Pattern /DeviceRGB] setcolorspace\n";
    // The CIE spaces are the prolog's: select_cspace left one in colspABC.
    return "[/Pattern colspABC] setcolorspace\n";
}

bool watermarkOn(PdlPdev* pdev, PdlGraphicsState& gs, LONG penWidth, LONG rop2) {
    bool ok = pdlSaveState(pdev, TRUE) != FALSE;
    if (ok && haveInjections(pdev)) {
        ok = asPlainPage(pdev, [&] {
            return pdlWriteString(pdev, "initclip initmatrix \n", kModeGenerator) &&
                   pdlWritePageTransform(pdev, pdev->placement);
        });
    }
    gs.iWatermarkOutlineWidth = static_cast<LONG>(static_cast<LONGLONG>(penWidth) * pdev->iResolution / 300);
    gs.fWatermarkTransparent = rop2 != kRop2CopyPen ? 1 : 0;
    if (ok && gs.fWatermarkTransparent) {
        ok = pdlSendResource(pdev, kWatermarkPattern) && pdlWriteString(pdev, patternSpace(pdev), kModeGenerator);
    }
    gs.cache.fColourValid = 0;
    return ok;
}

// The mode ends whatever its restore wrote: the escape answers 1, and the
// state record is unwound all the same.
void watermarkOff(PdlPdev* pdev, PdlGraphicsState& gs) {
    pdlRestoreState(pdev, TRUE);
    gs.iWatermarkOutlineWidth = 0;
    gs.fWatermarkTransparent = 0;
    gs.cache.fColourValid = 0;
}

// 32.32 fixed point.
constexpr std::int64_t fixed(LONG integer) { return std::int64_t{integer} * (std::int64_t{1} << 32); }

bool identityTransform(const PageTransformData& t) {
    return t == PageTransformData{fixed(1), 0, 0, fixed(1), 0, 0};
}

void forgetRectangleAndTransform(PdlPdev* pdev) { pdev->escapeRectFlags = 0; }

LONG toPoints(LONG deviceUnits, LONG resolution) { return MulDiv(deviceUnits, 72, resolution); }

// A rectangle at the origin as large as the imageable page, either way round.
bool rectangleIsPage(const PdlPdev* pdev, const LONG (&r)[4]) {
    if (r[0] != 0 || r[1] != 0) return false;
    const LONG dpi = pdev->iResolution;
    const LONG w = toPoints(r[2], dpi), h = toPoints(r[3], dpi);
    const LONG pw = toPoints(pdev->prefix.pageRect.imageableWidth, dpi);
    const LONG ph = toPoints(pdev->prefix.pageRect.imageableHeight, dpi);
    return (w == pw && h == ph) || (w == ph && h == pw);
}

// The transform's four 32.32 entries as 64-bit values, then its offsets. A
// failed write is kept and refuses the rest: the last one answers for all.
bool writeTransformMatrix(PdlPdev* pdev) {
    const PageTransformData& t = pdev->pageTransform;
    const std::int64_t factors[] = {t.m11, t.m12, t.m21, t.m22};
    for (std::size_t i = 0; i < std::size(factors); ++i) {
        const auto bits = static_cast<std::uint64_t>(factors[i]);
        const auto low = static_cast<DWORD>(bits), high = static_cast<DWORD>(bits >> 32);
        if (i > 0) pdlWriteString(pdev, " ", kModeGenerator);
        pdlWrite64(pdev, low, high);
    }
    return pdlFormat(pdev, " %l %l", LONG{t.dx}, LONG{t.dy}) >= 0;
}

// Data of EPS printing, injections or the special pass-through counts in
// points up from the page rectangle's bottom, not in device units down.
bool writeBracketStart(PdlPdev* pdev, bool pointsUp) {
    const LONG* r = pdev->escapeRect;
    const RECTL page{r[0], r[1], r[2], r[3]};
    // A failed write is kept and refuses the rest: the last one answers for
    // all. The page transform answers on its own, as it may fail unwritten.
    pdlWriteString(pdev, "/_tlvxPT_START {gs initmatrix ", kModeGenerator);
    if (!pdlWritePageTransform(pdev, pdev->placement)) return false;
    pdlWriteString(pdev, "initclip n ", kModeGenerator);
    pdlRectPath(pdev, &page, TRUE);
    pdlWriteString(pdev, " n 0 0 M\n[", kModeGenerator);
    writeTransformMatrix(pdev);
    if (pointsUp) pdlFormat(pdev, " %d add", r[3] - r[1]);
    pdlWriteString(pdev, "] concat\n", kModeGenerator);
    if (pointsUp) {
        pdlWriteString(pdev, "1 -1 scale\n", kModeGenerator);
        pdlFormat(pdev, "%d 72 div dup scale\n", pdev->iResolution);
    }
    return pdlWriteString(pdev, "} bind def\n/_tlvxPT_END {gr} bind def\n", kModeGenerator) != FALSE;
}

}  // namespace

BOOL pdlWriteBracketProcs(PdlPdev* pdev) noexcept {
    // Called while the output switches to the application's data: the
    // procedures go out as the generator's own text, with no switch of their own.
    const LONG mode = pdev->iOutputMode, defaultMode = pdev->iDefaultOutputMode;
    pdev->iOutputMode = kModeGenerator;
    pdev->iDefaultOutputMode = kModeGenerator;
    const bool pointsUp = (pdev->flags & kJobEpsPrinting) || haveInjections(pdev) || pdev->fSpecialPassThrough;
    bool ok = (pdev->flags & kJobDocumentSetupSent) || pdlSendDocumentSetup(pdev);
    ok = ok && asPlainPage(pdev, [&] { return writeBracketStart(pdev, pointsUp); });
    pdev->iOutputMode = mode;
    pdev->iDefaultOutputMode = defaultMode;
    if (ok) pdev->fBracketProcsSent = 1;
    return ok ? TRUE : FALSE;
}

ULONG watermarkMode(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<WatermarkModeData> mode = call.in.payload<WatermarkModeData>();
    if (!mode || call.in.size() != journal::fixedSize<WatermarkModeData>()) return invalidEscape(0);
    const DWORD on = mode->on;
    if (pdev->flags & kJobAppPostScript) {
        if (on) pdev->flags |= kJobPageOutputClosed;
        else pdev->flags &= ~kJobPageOutputClosed;
        return 1;
    }
    PdlGraphicsState* gs = pdev->pGraphicsState;
    if (!gs) return 0;
    if (!on) {
        watermarkOff(pdev, *gs);
        return 1;
    }
    return watermarkOn(pdev, *gs, mode->penWidth, mode->rop2) ? 1 : 0;
}

ULONG setPageOrigin(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<PageOriginData> given = call.in.payload<PageOriginData>();
    if (!given || call.in.size() != journal::fixedSize<PageOriginData>()) return invalidEscape(0);
    const LONG x = given->x, y = given->y;
    PdlPageOrigin& origin = pdev->pageOrigin;
    if (x == origin.x && y == origin.y) return 0;
    asPlainPage(pdev, [&] {
        bool ok = true;
        if (origin.fActive) {
            ok = pdlFormat(pdev, "%d %d translate\n", -origin.x, -origin.y) >= 0;
            // The level the origin opened goes whatever the restore wrote.
            pdlRestoreState(pdev, TRUE);
            origin.fActive = 0;
        }
        if (x != 0 || y != 0) {
            // "initmatrix" alone: a matrix operand would stay on the stack
            // and make the page's restore fail.
            ok = pdlSaveState(pdev, TRUE) && pdlWriteString(pdev, "initmatrix\n", kModeGenerator) &&
                 pdlWritePageTransform(pdev, pdev->placement) && pdlFormat(pdev, "%d %d translate\n", x, y) >= 0 &&
                 ok;
            origin.fActive = 1;
        }
        return ok;
    });
    origin.x = x;
    origin.y = y;
    return 1;
}

ULONG setPageRectangle(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<PageRectData> given = call.in.payload<PageRectData>();
    if (!call.in.empty() && !given) return invalidEscape(0);
    // The bracket procedures are sent again whatever the rectangle.
    pdev->fBracketProcsSent = 0;
    if (call.in.empty()) {
        forgetRectangleAndTransform(pdev);
        return 1;
    }
    const LONG r[4] = {given->left, given->top, given->right, given->bottom};
    const bool isPage = rectangleIsPage(pdev, r);
    const bool identity = !(pdev->escapeRectFlags & kEscapeTransformSet) || pdev->fIdentityTransform;
    if (isPage && identity) {
        forgetRectangleAndTransform(pdev);
        return 1;
    }
    std::memcpy(pdev->escapeRect, r, sizeof r);
    pdev->escapeRectFlags |= kEscapeRectSet;
    if (isPage) pdev->escapeRectFlags |= kEscapeRectIsPage;
    else pdev->escapeRectFlags &= ~kEscapeRectIsPage;
    return 1;
}

ULONG setPageTransform(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    if (call.in.empty()) {
        pdlSetOutputMode(pdev, kModeTransformReset);
        forgetRectangleAndTransform(pdev);
        return 1;
    }
    const std::optional<PageTransformData> given = call.in.payload<PageTransformData>();
    if (!given) return invalidEscape(0);
    pdev->pageTransform = *given;
    pdev->escapeRectFlags = kEscapeTransformSet;
    pdev->fBracketProcsSent = 0;
    pdev->fIdentityTransform = identityTransform(pdev->pageTransform) ? 1 : 0;
    return 1;
}

}  // namespace pscore::escapes
