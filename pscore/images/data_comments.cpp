#include "images/data_comments.h"

#include "access/settings_by_id.h"
#include "output/ps_formatter.h"

#include <limits>

namespace pscore {
namespace {

constexpr LONG kCompressedOrQuoted = 0x01 | 0x04 | 0x08 | 0x40 | 0x80;
constexpr LONG kAscii85 = 0x02;

bool dataComments(const PdlPdev* pdev) { return settings::fDSC(pdev) >= 2; }

LONG clamp(LONGLONG v) {
    return v > std::numeric_limits<LONG>::max() ? std::numeric_limits<LONG>::max() : static_cast<LONG>(v);
}

}  // namespace

LONG pdlDataLength(LONG count, LONG bytesPerItem, LONG filterSet, LONG extra) noexcept {
    if (count < 0 || bytesPerItem < 0) return -1;
    const LONGLONG a = static_cast<LONGLONG>(count) * bytesPerItem;
    if (filterSet != kDataHex && (filterSet & kDataBinary)) {
        if (filterSet & (kCompressedOrQuoted | kAscii85)) return -1;
        return clamp(a + extra);
    }
    // ASCII85 text cannot be measured before it is written: four zero bytes
    // become one "z".
    if (filterSet != kDataHex && (filterSet & (kCompressedOrQuoted | kAscii85))) return -1;
    const LONGLONG hex = 2 * a;
    const LONGLONG e = filterSet == kDataHex ? 2 : 0;
    return clamp(hex + e + (hex + e + 249) / 250 + extra);
}

BOOL pdlBeginData(PdlPdev* pdev, LONG count, LONG bytesPerItem, LONG filterSet, LONG extra, bool lineOpen) noexcept {
    pdev->fDataBracketOpen = 0;
    if (!dataComments(pdev)) return TRUE;
    // A reader skips the data by the count the comment states; a comment
    // without one tells it nothing, so data whose length is not known
    // before it is written goes without the pair.
    const LONG length = pdlDataLength(count, bytesPerItem, filterSet, extra);
    if (length < 0) return TRUE;
    // A DSC comment is a line of its own: readers look for it at a line's start.
    if (lineOpen && pdlFormat(pdev, "\n") < 0) return FALSE;
    const bool binary = filterSet != kDataHex && (filterSet & kDataBinary);
    if (pdlFormat(pdev, binary ? "%%%%BeginData: %d Binary Bytes\n" : "%%%%BeginData: %d Ascii Bytes\n", length) < 0)
        return FALSE;
    pdev->fDataBracketOpen = 1;
    return TRUE;
}

BOOL pdlEndData(PdlPdev* pdev) noexcept {
    if (!pdev->fDataBracketOpen) return TRUE;
    pdev->fDataBracketOpen = 0;
    return pdlFormat(pdev, "\n%%%%EndData\n") >= 0;
}

}  // namespace pscore
