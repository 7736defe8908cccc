// Application data in the job: PostScript passed through (19, 37, 4115),
// injections kept for their points (POSTSCRIPT_INJECTION, SPCLPASSTHROUGH2) and the write sink that
// collects text as an injection.
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "gstate/graphics_state.h"
#include "jobctl/job_control.h"
#include "output/output_core.h"
#include "templates/injection_list.h"
#include "pdevtemplates/pdev_template_hooks.h"

#include <new>

namespace pscore {
namespace escapes {
namespace {

constexpr WORD kDocumentSetupPoint = 15;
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

}  // namespace

BOOL writeApplicationData(PdlPdev* pdev, std::span<const BYTE> data) noexcept {
    if (!pdlSetOutputMode(pdev, kModeApplication)) return FALSE;
    const LONG protocol = settings::fOutputProtocol(pdev);
    const bool quoted = !pdev->fStretchOpen && (protocol == kProtocolBcp || protocol == kProtocolTbcp);
    FilterStage* mark = pdev->pFilterTop;
    if (quoted && !pdlPushed(pdev, pdlPushFilter(pdev, kFilterControlQuoting, nullptr))) return FALSE;
    BOOL ok = pdlWrite(pdev, data.data(), static_cast<DWORD>(data.size()), kModeApplication);
    if (quoted) ok = pdlPopFilters(pdev, mark) && ok;
    return ok;
}

ULONG passThrough(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<WORD> n = call.in.read<WORD>(0);
    const auto given = n ? call.in.bytes(sizeof(WORD), *n) : std::nullopt;
    if (!given) return invalidEscape(kEscapeFailed);
    if (pdev->flags & kJobNoOutput) return *n;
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
