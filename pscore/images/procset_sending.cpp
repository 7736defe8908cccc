// The drawing procsets, each sent once per job state: the flag it sets is
// cleared again when a FontSV restore or a page's own save discards it.
// Each page that asks for one names it among its resources.
#include "access/settings_by_id.h"
#include "gstate/graphics_state.h"
#include "images/image_writer.h"
#include "pdevtemplates/pdev_template_host.h"

namespace pscore {
namespace {

struct DrawingProcset {
    DWORD mask;
    DWORD sentFlag;
    WORD resource;  // the utilities' EPS form is chosen by the resource lookup
};
// In the order they are sent: the image and pattern procsets use the
// utilities' aliases.
constexpr DrawingProcset kDrawingProcsets[] = {
    {kProcsetUtilities, kSentUtilities, 3},
    {kProcsetBwImage, kSentBwImage, 5},
    {kProcsetPattern, kSentPattern, 4},
    {kProcsetReencode, kSentReencode, 7},
    {kProcsetType42, kSentType42, 10},
};

}  // namespace

BOOL pdlEnsureProcsets(PdlPdev* pdev, DWORD mask) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs) return FALSE;
    const TemplateSettings live{pdev->prefix.pDevmode, pdev->prefix.iSettingsSize};
    for (const DrawingProcset& p : kDrawingProcsets) {
        if (!(mask & p.mask)) continue;
        PdevTemplateHost host(*pdev);
        // A procset sent on an earlier page is one this page uses as well.
        if (gs->procsetsSent & p.sentFlag) {
            host.noteProcsetUse(p.resource, live);
            continue;
        }
        // Sent amid the drawing: its bracket's comment starts a line of its own.
        if (!host.write("\n", 1) || !host.writeProcset(p.resource, live)) return FALSE;
        gs->procsetsSent |= p.sentFlag;
    }
    return TRUE;
}

}  // namespace pscore
