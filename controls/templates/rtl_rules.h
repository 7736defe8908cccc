// The style rules that lay a control out from right to left in reading
// order, chosen by the type of the item that owns the control.
#pragma once

#include "controls/item_records.h"

namespace uic {

inline constexpr WORD kLabelId = 0xFFFF;

// Walks a page's items alongside the template's controls: a template lists
// an item's controls together, its own control first.
class RtlItemMatcher {
public:
    RtlItemMatcher(const ItemDescription* items, DWORD count) : items_(items), count_(count) {}
    // The control's styles changed by the rule of the item it belongs to.
    void apply(WORD id, DWORD& style, DWORD& exStyle);

private:
    const ItemDescription* owner(WORD id);

    const ItemDescription* items_;
    DWORD count_;
    DWORD current_ = 0;
    bool first_ = true;
};

// In reading order a control's x is measured from the window's right edge.
inline int mirroredX(int clientWidth, int x, int cx) { return clientWidth - cx - x; }

// One rule: the type's change to a control of id `id` whose item has
// control id `itemControl`.
void applyRtlRule(LONG type, WORD id, LONG itemControl, DWORD& style, DWORD& exStyle);

}  // namespace uic
