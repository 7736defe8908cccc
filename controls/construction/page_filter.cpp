// Which pages a sheet shows: the page's kind against the kind of sheet, the
// document-mode and variant bits, then its show condition on the host's
// working copy.
#include "construction/sheet_build.h"

#include "controls/sheet_services.h"

#include <settings/host_object.h>

namespace uic {
namespace {

bool kindWanted(DWORD kind, const PageData* probe) {
    switch (kind) {
    case kDeviceSheetOnly: return isDeviceSheet(probe) != 0;
    case kNotDeviceSheet: return isDeviceSheet(probe) == 0;
    case kDocumentSheetOnly: return isDocumentSheet(probe) != 0;
    case kNotDocumentSheet: return isDocumentSheet(probe) == 0;
    default: return true;  // every sheet, the dialog page and the unnamed kinds
    }
}

// The condition on the working copy, which stands for both copies: the
// sheet has no reference copy yet.
bool conditionHolds(PageData* probe, ConditionWord condition) {
    if (condition == nullptr || condition == kAlways) return true;
    auto fn = reinterpret_cast<ds::EvalRuleFn>(probe->services->at(ds::ServicesSlot::dsEvalRule));
    BYTE* working = workingSettings(probe);
    if (fn == nullptr || working == nullptr) return false;
    return fn(hostObject(probe), condition, working, working, 0) != 0;
}

}  // namespace

BOOL pageWanted(void* session, const PageDescription* page, const ds::DriverServicesTable* services,
                BOOL forModelSheet, ConditionWord showCondition) noexcept {
    if (page == nullptr || services == nullptr) return FALSE;
    SheetBuild b;
    beginBuild(b, services, session);
    const DWORD flags = page->kindFlags;
    if (forModelSheet && (flags & kNeverModelPage)) return FALSE;
    if (!kindWanted(flags & kPageKindMask, &b.probe)) return FALSE;
    if ((flags & kDocumentModeOnly) && isDocumentMode(&b.probe) == 0) return FALSE;
    const bool variant = sheetVariant(&b.probe) != 0;
    if (((flags & kSheetVariantPage) != 0) != variant) return FALSE;
    return conditionHolds(&b.probe, showCondition) ? TRUE : FALSE;
}

}  // namespace uic
