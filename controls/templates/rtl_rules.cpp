/*
 * Rewrites the style words of a page's controls for right-to-left reading. RtlItemMatcher::apply
 * treats labels by their id alone; for other controls it looks up the owning item and passes the
 * item's type and control id to applyRtlRule, which chooses a flip helper by type. The matcher
 * keeps its place in the item list between calls, so a page's controls have to come in template
 * order, with one matcher per page.
 */
#include "templates/rtl_rules.h"

#include <win/commctrl.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr DWORD kStaticTypeMask = 0x1F;

void staticFlip(DWORD& style) {
    const DWORD kind = style & kStaticTypeMask;
    // The type is a number in the low five bits, not a set of flags, so it is replaced whole:
    // SS_LEFT (0) and SS_RIGHT (2) swap, while centred text, icons and frames match neither and
    // stay.
    if (kind == SS_RIGHT) style = (style & ~kStaticTypeMask) | SS_LEFT;
    else if (kind == SS_LEFT) style = (style & ~kStaticTypeMask) | SS_RIGHT;
}

// A button's text goes to the other side; with neither alignment bit the
// check box rows align it right, the push button rows leave it.
void buttonFlip(DWORD& style, bool neitherBecomesRight) {
    style ^= BS_LEFTTEXT;
    const DWORD align = style & (BS_LEFT | BS_RIGHT);
    // Both bits together mean BS_CENTER, which has no other side to go to.
    if (align == (BS_LEFT | BS_RIGHT)) return;
    style &= ~(BS_LEFT | BS_RIGHT);
    if (align == BS_LEFT) style |= BS_RIGHT;
    else if (align == BS_RIGHT) style |= BS_LEFT;
    else if (neitherBecomesRight) style |= BS_RIGHT;
}

void spinFlip(DWORD& style) {
    const DWORD align = style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT);
    if (align == (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) return;
    style &= ~(UDS_ALIGNLEFT | UDS_ALIGNRIGHT);
    // A spin control with neither bit also lands here and ends up with UDS_ALIGNLEFT, since 0 is
    // not UDS_ALIGNLEFT.
    style |= align == UDS_ALIGNLEFT ? UDS_ALIGNRIGHT : UDS_ALIGNLEFT;
}

void editFlip(DWORD& style, DWORD& exStyle) {
    style ^= ES_RIGHT;
    exStyle ^= WS_EX_LEFTSCROLLBAR;
    exStyle |= WS_EX_RTLREADING;
}

void listFlip(DWORD& exStyle) {
    exStyle ^= WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;
    exStyle |= WS_EX_RTLREADING;
}

}  // namespace

void applyRtlRule(LONG type, WORD id, LONG itemControl, DWORD& style, DWORD& exStyle) {
    const bool own = id == itemControl;
    switch (type) {
        case 0: case 30: case 32: case 43:
            staticFlip(style);
            exStyle |= WS_EX_RTLREADING;
            return;
        case 3: case 4: case 7:
            buttonFlip(style, true);
            exStyle |= WS_EX_RTLREADING;
            return;
        case 19: case 20: case 24: case 25:
            buttonFlip(style, false);
            exStyle |= WS_EX_RTLREADING;
            return;
        case 5: case 6: case 14: case 26: case 27: case 28: case 29: case 41: case 42:
            listFlip(exStyle);
            return;
        case 8:
            editFlip(style, exStyle);
            return;
        case 9: case 31: case 33:
            // With item control 100 the edit is 100 and the spin control 102; id 101 matches
            // neither and keeps its styles.
            if (own) editFlip(style, exStyle);
            else if (id == itemControl + 2) spinFlip(style);
            return;
        case 10:
            if (own) {
                style ^= ES_RIGHT;
                exStyle |= WS_EX_RTLREADING;
            }
            return;
        case 22: case 40:
            if (id == itemControl + 1) {
                staticFlip(style);
                exStyle |= WS_EX_RTLREADING;
            }
            return;
        case 35: case 36: case 46:
            exStyle |= WS_EX_RTLREADING;
            return;
        default:
            return;
    }
}

const ItemDescription* RtlItemMatcher::owner(WORD id) {
    if (items_ == nullptr || count_ == 0) return nullptr;
    if (first_) {
        first_ = false;
        for (DWORD i = current_; i < count_; ++i)
            if (items_[i].controlId == id) {
                current_ = i;
                return &items_[i];
            }
        return nullptr;  // the control keeps its styles; the first entry stays current
    }
    // Looks one entry ahead and never back, so an id that is not the next item's is taken as a
    // further control of the current one.
    if (current_ + 1 < count_ && items_[current_ + 1].controlId == id) ++current_;
    return &items_[current_];
}

void RtlItemMatcher::apply(WORD id, DWORD& style, DWORD& exStyle) {
    if (items_ == nullptr) return;  // positions only
    if (id == kLabelId) {
        first_ = false;  // the search for the first item is the first control's alone
        staticFlip(style);
        exStyle |= WS_EX_RTLREADING;
        return;
    }
    if (const ItemDescription* item = owner(id)) applyRtlRule(item->typeId, id, item->controlId, style, exStyle);
}

}  // namespace uic
