// Reads of checked device-font records and the PDEV's device-font array.
#include "fonts/device_font_record.h"

#include <cstring>

#include "fonts/font_state.h"

namespace pscore {

DWORD pdlRecordField(const BYTE* record, DWORD field) noexcept {
    DWORD value = 0;
    std::memcpy(&value, record + field, sizeof value);
    return value;
}

const char* pdlRecordPsName(const BYTE* record) noexcept {
    return reinterpret_cast<const char*>(record + pdlRecordField(record, kRecordNameField));
}

const IFIMETRICS* pdlRecordIfi(const BYTE* record) noexcept {
    return reinterpret_cast<const IFIMETRICS*>(record + pdlRecordField(record, kRecordIfiField));
}

// The count is stored before the test for zero, so a caller's variable is overwritten even when
// the result is null.
const DeviceKerningPair* pdlRecordKerningPairs(const BYTE* record, DWORD* count) noexcept {
    const DWORD pairs = pdlRecordField(record, kRecordKernCountField);
    if (count) *count = pairs;
    if (pairs == 0) return nullptr;
    return reinterpret_cast<const DeviceKerningPair*>(record + pdlRecordField(record, kRecordKernOffsetField));
}

const BYTE* pdlRecordExtTextMetric(const BYTE* record) noexcept { return record + kRecordExtTextMetricField; }

namespace {

// Widths are copied out because the table offset need not be aligned for a WORD. With a glyph
// count of 4, index 3 is the last one read and index 4 gives 0.
WORD tableWidth(const BYTE* record, DWORD index) {
    if (index >= pdlRecordField(record, kRecordGlyphCountField)) return 0;
    WORD width = 0;
    std::memcpy(&width, record + pdlRecordField(record, kRecordWidthOffsetField) + index * sizeof(WORD), sizeof width);
    return width;
}

}  // namespace

WORD pdlGlyphWidth(const BYTE* record, HGLYPH code) noexcept {
    if (!record) return 0;
    if (code < 256) return tableWidth(record, code);
    const IFIMETRICS* ifi = pdlRecordIfi(record);
    // One width serves the double-byte codes of such a font, so the table is not consulted for
    // them.
    if (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) return static_cast<WORD>(ifi->fwdMaxCharInc);
    // The mask keeps bits 8 to 15 only: 0x0288 reads entry 2, and 0x10188 reads entry 1.
    return tableWidth(record, (code >> 8) & 0xFF);
}

const BYTE* pdlDeviceFont(const PdlPdev* pdev, ULONG iFace) noexcept {
    const PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    // Zero is refused before the subtraction below, where it would wrap to the largest index.
    if (!fonts || !fonts->ppDeviceFonts || iFace == 0 || iFace > fonts->cDeviceFonts) return nullptr;
    return fonts->ppDeviceFonts[iFace - 1];
}

DWORD pdlDeviceFontCount(const PdlPdev* pdev) noexcept {
    const PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    return fonts ? fonts->cDeviceFonts : 0;
}

}  // namespace pscore
