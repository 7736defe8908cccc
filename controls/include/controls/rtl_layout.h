// Right-to-left layout of a sheet whose language library is written right
// to left. Systems that mirror windows themselves (WS_EX_LAYOUTRTL) get the
// frames marked and nothing else; on the others the core mirrors control
// positions and styles itself and marks texts for right-to-left reading.
#pragma once

#include "controls/item_records.h"
#include "controls/sheet_window.h"

#include <settings/services_table.h>
#include <win/types.h>

namespace uic {

struct RtlState {
    INT layoutMirrored;  // 1: the system mirrors (OsClass 3, 4, 6, 7)
    LONG pageCount;      // pages the core made for the sheet (slot 113)
    INT osClass;
};

// Made when the core has the extended version query, slot 112 answers
// nonzero and slot 111 answers nonzero, asked in that order; from the
// private heap. Destroy answers null.
RtlState* CreateRtlState(const ds::DriverServicesTable* services, void* session) noexcept;
RtlState* DestroyRtlState(RtlState* state) noexcept;

// The state of a window's sheet, read through the sheet block, which stays
// locked while the lookup lives; empty without a block or a state.
class RtlLookup {
public:
    explicit RtlLookup(HWND window) noexcept : block_(window) {}
    const RtlState* state() const { return block_ ? static_cast<const RtlState*>(block_->layout) : nullptr; }
    bool readingOrder() const { return state() && !state()->layoutMirrored; }

private:
    SheetBlockLock block_;
};

// Marks the sheet frame (once the tab count equals the pages the core made)
// and always the page; called before the page's controls are made.
void MirrorSheetFrame(const RtlState* state, HWND page) noexcept;
void MirrorDialogFrame(const RtlState* state, HWND dialog) noexcept;
void MarkTooltipRtl(const RtlState* state, HWND tooltip) noexcept;
inline LONG MirrorRangeValue(LONG value, LONG min, LONG max) noexcept { return min + max - value; }

// A horizontal bar in reading order shows its minimum at the right while its
// owner reads and writes positions as usual.
enum class ReversedBarKind { ScrollBar, Trackbar };
void ReverseHorizontalBar(const RtlState* state, HWND window, ReversedBarKind kind) noexcept;
void RestoreReversedBar(HWND window) noexcept;
inline constexpr char16_t kReversedBarProperty[] = u"TLVXOLDSBPROC";

INT RtlMessageBox(const RtlState* state, HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept;

}  // namespace uic

// UIFuncTable entries 50 and 51.
extern "C" LONG uiIsRightToLeft(HWND window) noexcept;
extern "C" LONG uiGetLayoutDirection(HWND window) noexcept;
