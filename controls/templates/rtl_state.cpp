// The sheet's right-to-left state and the lookup every use goes through.
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/rtl_layout.h"

#include <win/user.h>

namespace uic {
namespace {

using ds::ServicesSlot;

// An empty slot answers 0, which reads as a no to the two yes-or-no questions and as no pages to
// the count.
LONG askSession(const ds::DriverServicesTable* services, ServicesSlot slot, void* session) {
    auto fn = reinterpret_cast<LONG (*)(void*) noexcept>(services->at(slot));
    return fn ? fn(session) : 0;
}

bool systemMirrors(INT osClass) { return osClass == 3 || osClass == 4 || osClass == 6 || osClass == 7; }

}  // namespace

// Null means the sheet is not laid out right to left. The questions stop at the first no, and
// memory is taken only after both are answered yes; the state belongs to the caller until
// DestroyRtlState.
RtlState* CreateRtlState(const ds::DriverServicesTable* services, void* session) noexcept {
    if (services == nullptr || Module().versionQuery == 0) return nullptr;
    if (askSession(services, ServicesSlot::piIsRightToLeftLanguage, session) == 0) return nullptr;
    if (askSession(services, ServicesSlot::piIsMirroringAllowed, session) == 0) return nullptr;
    auto* state = static_cast<RtlState*>(PoolAlloc(sizeof(RtlState)));
    if (state == nullptr) return nullptr;
    state->osClass = OsClass();
    state->layoutMirrored = systemMirrors(state->osClass) ? 1 : 0;
    state->pageCount = askSession(services, ServicesSlot::piGetSheetPageCount, session);
    return state;
}

RtlState* DestroyRtlState(RtlState* state) noexcept {
    PoolFree(state);
    return nullptr;
}

}  // namespace uic

extern "C" LONG uiIsRightToLeft(HWND window) noexcept { return uic::RtlLookup(window).state() ? 1 : 0; }

// Gives 0 both for a sheet without a state and for one in reading order; uiIsRightToLeft tells
// those two apart.
extern "C" LONG uiGetLayoutDirection(HWND window) noexcept {
    uic::RtlLookup lookup(window);
    return lookup.state() ? lookup.state()->layoutMirrored : 0;
}
