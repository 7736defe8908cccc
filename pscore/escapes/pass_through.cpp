// Application data in the job: PostScript passed through (19, 37, 4115),
// injections kept for their points (POSTSCRIPT_INJECTION, SPCLPASSTHROUGH2) and the write sink that
// collects text as an injection.
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "escapes/pass_through_bracket.h"
#include "filters/filter_stage.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_templates.h"
#include "gstate/graphics_state.h"
#include "jobctl/job_control.h"
#include "output/output_core.h"
#include "templates/injection_list.h"
#include "pdevtemplates/pdev_template_hooks.h"

#include <cstring>
#include <new>

namespace pscore {
namespace escapes {
namespace {

constexpr WORD kDocumentSetupPoint = 15;
constexpr WORD kMainProcset = 1;  // the EPS form is chosen by the resource lookup
constexpr LONG kProtocolBcp = 2, kProtocolTbcp = 3;

InjectionList* injectionList(PdlPdev* pdev) {
    if (!pdev->pInjections) pdev->pInjections = new (std::nothrow) InjectionList;
    return static_cast<InjectionList*>(pdev->pInjections);
}

bool appendInjection(PdlPdev* pdev, WORD point, WORD page, std::span<const BYTE> data) {
    InjectionList* list = injectionList(pdev);
    if (!list) return false;
    try {
        return list->append(point, page, data);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool isLineEnd(BYTE b) { return b == '\r' || b == '\n'; }

// The application's own job control in front of its PostScript: Ctrl-D
// bytes, and whole lines that start with ESC or "@" (the PJL of a job the
// application framed itself).
std::span<const BYTE> withoutJobControl(std::span<const BYTE> data) {
    std::size_t i = 0;
    while (i < data.size()) {
        if (data[i] == 0x04) {
            ++i;
        } else if (data[i] == 0x1B || data[i] == '@') {
            while (i < data.size() && !isLineEnd(data[i])) ++i;
            while (i < data.size() && isLineEnd(data[i])) ++i;
        } else {
            break;
        }
    }
    return data.subspan(i);
}

// Data passed before any page output owns the job: from then on the
// generator writes no header and no page setup, and knows nothing of what
// the printer was sent.
void enterApplicationMode(PdlPdev* pdev) {
    if (!(pdev->flags & kJobPageOutputBegun)) pdev->flags |= kJobAppPostScript;
    if (pdev->flags & kJobAppPostScript) pdlTemplateHooks().stateReset(pdev);
    pdlResetGraphicsState(pdev);
}

void collect(void* user, PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    (void)user;
    appendInjection(pdev, kDocumentSetupPoint, 0, std::span<const BYTE>(bytes, count));
}

bool epsOutput(const PdlPdev* pdev) {
    return settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
}

// Straight to the filters: the output is switching modes and must not switch again.
bool emit(PdlPdev* pdev, const char* text) {
    return pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text))) != FALSE;
}

// The application's job has no driver prolog and no page setup, and what it
// did to the printer's state is unknown: the drawing brings its procset
// each time, inside a save that keeps the application's state, and draws in
// the device's coordinates (the printable area's top left, y down), where
// GDI put it. The page is the application's: its height is the page
// device's, whatever paper the driver was set to.
bool openApplicationDrawing(PdlPdev* pdev) {
    const PageMetrics& m = pdev->placement.metrics;
    const LONG resolution = pdev->iResolution > 0 ? pdev->iResolution : 72;
    return emit(pdev, "\nuserdict /ZEL_AppSV save put\n") && pdlSendResource(pdev, kMainProcset) &&
           emit(pdev, "end\n%%EndResource\n") &&
           pdlFormat(pdev, epsOutput(pdev) ? "ZEL_EPS_97 begin userdict begin %d select_cspace\n"
                                           : "ZEL_PS_97 begin userdict begin %d select_cspace\n",
                     settings::iColourModel(pdev)) >= 0 &&
           pdlFormat(pdev, "initmatrix %f currentpagedevice /PageSize get 1 get %f sub translate 72 %d div dup neg scale\n",
                     m.printableLeft, m.printableTop, resolution) >= 0;
}

}  // namespace

BOOL pdlApplicationDrawing(PdlPdev* pdev, BOOL open) noexcept {
    if (pdev->fApplicationOwnsProcset || (open != FALSE) == (pdev->fApplicationDrawingOpen != 0)) return TRUE;
    pdev->fApplicationDrawingOpen = open ? 1 : 0;
    // What the driver sent inside the save is gone after it: fonts and procsets go again.
    if (!open) {
        pdlTemplateHooks().stateReset(pdev);
        return emit(pdev, "\nend end ZEL_AppSV restore\n") ? TRUE : FALSE;
    }
    return openApplicationDrawing(pdev) ? TRUE : FALSE;
}

// An application that downloads the procset in its own job begins the
// procset's dictionary itself: the driver's drawing goes out in the
// application's context from then on.
void pdlApplicationTakesProcset(PdlPdev* pdev) noexcept {
    if (!(pdev->flags & kJobAppPostScript)) return;
    pdlApplicationDrawing(pdev, FALSE);
    pdev->fApplicationOwnsProcset = 1;
}

BOOL writeApplicationData(PdlPdev* pdev, std::span<const BYTE> data) noexcept {
    if (!pdlSetOutputMode(pdev, kModeApplication)) return FALSE;
    const LONG protocol = settings::fOutputProtocol(pdev);
    const bool quoted = !pdev->fStretchOpen && (protocol == kProtocolBcp || protocol == kProtocolTbcp);
    FilterStage* mark = pdev->pFilterTop;
    if (quoted && !pdlPushed(pdev, pdlPushFilter(pdev, kFilterControlQuoting, nullptr))) return FALSE;
    BOOL ok = pdlWrite(pdev, data.data(), static_cast<DWORD>(data.size()), kModeApplication);
    if (quoted) ok = pdlPopFilters(pdev, mark) && ok;
    if (!data.empty()) pdev->fApplicationLineOpen = !isLineEnd(data.back());
    return ok;
}

ULONG passThrough(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<WORD> n = call.in.read<WORD>(0);
    const auto given = n ? call.in.bytes(sizeof(WORD), *n) : std::nullopt;
    if (!given) return invalidEscape(kEscapeFailed);
    if ((pdev->flags & kJobNoOutput) || applicationDataMuted(pdev)) return *n;
    std::span<const BYTE> data = *given;
    if (call.escape == POSTSCRIPT_PASSTHROUGH) {
        enterApplicationMode(pdev);
        if (pdev->fPassThroughStart && (pdev->flags & kJobAppPostScript)) {
            data = withoutJobControl(data);
            if (!data.empty()) pdev->fPassThroughStart = 0;
        }
    } else if (!(pdev->flags & kJobDocumentSetupSent)) {
        // A setup that fails keeps its failure: the data's write below is
        // refused, and the escape fails with it.
        pdlSendDocumentSetup(pdev);
        pdev->fPassThroughStart = 1;
    }
    // The application's data runs in the application's own state.
    if ((pdev->flags & kJobAppPostScript) && !pdlApplicationDrawing(pdev, FALSE)) return kEscapeFailed;
    if (!writeApplicationData(pdev, data)) return kEscapeFailed;
    pdev->flags |= kJobAppDataPassed;
    return *n;
}

ULONG specialPassThrough(EscapeCall& call) {
    const std::optional<WORD> n = call.in.read<WORD>(sizeof(DWORD));
    const auto data = n ? call.in.bytes(sizeof(DWORD) + sizeof(WORD), *n) : std::nullopt;
    if (!data) return invalidEscape(0);
    call.pdev->fSpecialPassThrough = 1;
    if (!appendInjection(call.pdev, kDocumentSetupPoint, 0, *data)) return 0;
    call.pdev->flags |= kJobAppDataPassed;
    return *n;
}

ULONG postScriptInjection(EscapeCall& call) {
    constexpr ULONG kHeader = 8;
    const std::optional<DWORD> count = call.in.read<DWORD>(0);
    if (!count || call.in.size() < kHeader || call.in.size() - kHeader != *count) return invalidEscape(0);
    const WORD point = *call.in.read<WORD>(4), page = *call.in.read<WORD>(6);
    if (!appendInjection(call.pdev, point, page, *call.in.bytes(kHeader, *count))) return 0;
    call.pdev->flags |= kJobAppDataPassed;
    return *count;
}

}  // namespace escapes

FilterStage* pdlPushInjectionSink(PdlPdev* pdev) noexcept {
    const FilterCallback sink{escapes::collect, nullptr};
    return pdlPushFilter(pdev, kFilterCallbackSink, &sink);
}

}  // namespace pscore
