// Type 13: a paper control fed from the current settings copy, whose clicks
// step the paper size or the orientation to the next value the model offers.
#include "items/builtin_types.h"

#include "controls/control_frame.h"
#include "controls/item_engine.h"
#include "controls/page_data.h"
#include "controls/paper_control.h"
#include "controls/sheet_services.h"

#include <win/user_windows.h>

#include <algorithm>
#include <climits>

namespace uic {
namespace {

// Lengths sums of a model's values: values that would overflow give the
// nearest length a word holds.
LONG saturated(LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, INT_MIN, INT_MAX)); }
LONG printable(LONG length, LONG margin1, LONG margin2) {
    return saturated(static_cast<LONGLONG>(length) - margin1 - margin2);
}

PaperGeometry geometryOf(PageData* d) {
    PaperGeometry g{};
    g.paperWidth = paperWidth(d);
    g.paperHeight = paperHeight(d);
    g.leftMargin = leftMargin(d);
    g.topMargin = topMargin(d);
    g.printableWidth = printable(g.paperWidth, rightMargin(d), g.leftMargin);
    g.printableHeight = printable(g.paperHeight, bottomMargin(d), g.topMargin);
    g.envelope = paperUnitsWord(d);
    g.unitKind = paperUnitKind(d);
    return g;
}

PaperLayout layoutOf(HWND page, PageData* d) {
    PaperLayout l{};
    l.edgeToEdge = edgeToEdge(d);
    l.landscape = isPortrait(d) == 0;
    l.solidGrid = nupBorders(d);
    l.nupKind = nup(d);
    l.unitsMode = 3;
    l.resolution = paperResolution(d);
    l.maxWidth = saturated(maxPaperWidth(d) + 4LL * l.resolution);
    l.maxHeight = saturated(maxPaperHeight(d) + 4LL * l.resolution);
    l.columns = featureValue28(d);
    l.rows = featureValue27(d);
    if (l.columns == -1 && l.rows == -1) {
        // The model names no cells: the page may, for its N-up value.
        LONG cells[2] = {-1, -1};
        SendMessageW(page, kPaperQueryCells, static_cast<WPARAM>(l.nupKind), reinterpret_cast<LPARAM>(cells));
        if (cells[0] == -1 || cells[1] == -1) return l;
        l.columns = cells[0];
        l.rows = cells[1];
    }
    l.nupKind = -1;
    return l;
}

// The next index the model offers after the current one, wrapping; the
// current value when none other is. A value an application's DEVMODE left
// outside the list starts the walk at the first index.
LONG nextAvailable(PageData* d, LONG current, LONG count, bool orientation) {
    LONG at = current >= 0 && current < count ? current : -1;
    for (LONG step = 0; step <= count; ++step) {
        at = at + 1 >= count ? 0 : at + 1;
        if (orientation ? isOrientationAvailable(d, at) : isPaperAvailable(d, at)) return at;
    }
    return current;
}

INT stepSetting(PageData* d, bool orientation) {
    const LONG code = static_cast<LONG>(orientation ? orientationCode(d) : paperSizeCode(d));
    const LONG count = orientation ? orientationCount(d) : paperCount(d);
    if (count <= 0) return 0;
    const LONG current = getCurrentValue(d, code);
    const LONG next = nextAvailable(d, current, count, orientation);
    if (next == current) return 0;
    setCurrentValue(d, code, next);
    d->flags |= kChangedThisPass;
    return 1;
}

}  // namespace

INT paperItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (first || item == nullptr || d == nullptr) return 1;
    RefreshItemState(page, item, d);
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    PaperGeometry g = geometryOf(d);
    SendMessageW(control, PPM_SETGEOMETRY, 0, reinterpret_cast<LPARAM>(&g));
    PaperLayout l = layoutOf(page, d);
    SendMessageW(control, PPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&l));
    return 1;
}

INT paperItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return paperItemUpdate(page, item, d, 0);
}

INT paperItemCommand(HWND, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                     INT) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    if (notification == kPaperNextSize) return stepSetting(d, false);
    if (notification == kPaperNextOrientation) return stepSetting(d, true);
    return 0;
}

BOOL registerPaperControl(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return registerControlClass(instance, prefix, kPaperSuffix, &paperControlProc);
}
BOOL unregisterPaperControl(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return unregisterControlClass(instance, prefix, kPaperSuffix);
}

}  // namespace uic
