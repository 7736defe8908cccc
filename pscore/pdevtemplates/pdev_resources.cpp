// ProcsetResources sent outside a template run: by the escapes that ask for
// the procset or a pattern.
#include "access/settings_by_id.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_template_host.h"
#include "pdevtemplates/pdev_templates.h"

#include <new>

namespace pscore {
namespace {

constexpr WORD kMainProcset = 1, kErrorHandler = 6;

bool epsOutput(const PdlPdev* pdev) {
    return settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
}

}  // namespace

BOOL pdlSendResource(PdlPdev* pdev, WORD id) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return TRUE;
    try {
        PdevTemplateHost host(*pdev);
        return host.sendProcset(id) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL pdlSendProcsetHeader(PdlPdev* pdev, BOOL errorHandler) noexcept {
    if (!pdev) return FALSE;
    // A failed write is kept and refuses the rest: the last one answers for
    // all. A resource that cannot be had fails the header on its own.
    BOOL ok = TRUE;
    if (settings::fSendHeader(pdev) && !(pdev->flags & kJobDocumentSetupSent)) {
        ok = pdlSendResource(pdev, kMainProcset);
        if (errorHandler && settings::fErrHandler(pdev)) ok = pdlSendResource(pdev, kErrorHandler) && ok;
        pdlFormat(pdev, "end\n%%%%EndResource\n");
    }
    const char* procset = epsOutput(pdev) ? "ZEL_EPS_97" : "ZEL_PS_97";
    return pdlFormat(pdev, "%s begin %d select_cspace end \n", procset, settings::iColourModel(pdev)) >= 0 && ok;
}

}  // namespace pscore
