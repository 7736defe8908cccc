// The DC's text attributes: alignment, character extra, justification.
#include "dc_state.h"

#include "win/errors.h"
#include "win/gdi_text.h"

using namespace dx::gdi;

namespace {

// R is deduced from `failed`, which an unknown handle returns. `use` runs under the DC's lock, so
// reading the old value and storing the new one can't be split by another thread.
template <class R, class F>
R onDc(HDC hdc, R failed, F use) {
    auto dc = dcGet(hdc);
    if (!dc) return failed;
    std::lock_guard guard(dc->lock);
    return use(dc->state);
}

// TA_CENTER includes the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit, so the mask is 0x1f:
// 0x106 is stored as 6.
constexpr UINT kAlignBits = TA_UPDATECP | TA_CENTER | TA_BASELINE;

}  // namespace

UINT SetTextAlign(HDC hdc, UINT align) noexcept {
    return onDc(hdc, GDI_ERROR, [&](DcState& s) {
        UINT old = s.textAlign;
        s.textAlign = align & kAlignBits;
        return old;
    });
}

UINT GetTextAlign(HDC hdc) noexcept {
    return onDc(hdc, GDI_ERROR, [](DcState& s) { return s.textAlign; });
}

int SetTextCharacterExtra(HDC hdc, int extra) noexcept {
    return onDc(hdc, static_cast<int>(0x80000000), [&](DcState& s) {
        int old = s.charExtra;
        s.charExtra = extra;
        return old;
    });
}

int GetTextCharacterExtra(HDC hdc) noexcept {
    return onDc(hdc, static_cast<int>(0x80000000), [](DcState& s) { return s.charExtra; });
}

BOOL SetTextJustification(HDC hdc, int extra, int count) noexcept {
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return onDc(hdc, FALSE, [&](DcState& s) {
        // A count of zero also clears the extra, because text layout counts any breakExtra as
        // non-default placement.
        s.breakExtra = count ? extra : 0;
        s.breakCount = count;
        return TRUE;
    });
}
