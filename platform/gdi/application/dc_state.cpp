// A DC's drawing state: its first values, SaveDC and RestoreDC.
#include "dc_state.h"

#include "win/errors.h"

namespace dx::gdi {

// Only the stock objects need setting here; the remaining members start from their initialisers in
// DcState, with no bitmap or palette selected.
DcState initialDcState() {
    DcState state;
    state.pen = Selection(stockObject(BLACK_PEN));
    state.brush = Selection(stockObject(WHITE_BRUSH));
    state.font = Selection(stockObject(SYSTEM_FONT));
    return state;
}

void DeviceContext::refreshLayoutArea() {
    RECTL area = windowArea ? *windowArea : surfaceBounds();
    state.layoutLeft = area.left;
    state.layoutWidth = area.right - area.left;
}

int DeviceContext::save() {
    saved.push_back(state);
    return static_cast<int>(saved.size());
}

// With three states saved, -1 means level 3 and -3 level 1, while -4 gives 0 and fails. Restoring
// level 2 also discards level 3, so the next save returns 2 again.
bool DeviceContext::restore(int level) {
    int count = static_cast<int>(saved.size());
    int target = level < 0 ? count + level + 1 : level;  // -1: the last saved
    if (level == 0 || target < 1 || target > count) return false;
    state = saved[static_cast<size_t>(target - 1)];
    saved.resize(static_cast<size_t>(target - 1));
    return true;
}

std::shared_ptr<DeviceContext> dcGet(HDC hdc) {
    // The cast yields null both for an unknown handle and for an object of another kind.
    auto dc = std::dynamic_pointer_cast<DeviceContext>(handleLookup(hdc));
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

}  // namespace dx::gdi
