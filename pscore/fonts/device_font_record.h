// The device-font record shared by the auxiliary module's resources and the
// font database: a 92-byte head of offsets and counts (with the 52-byte
// EXTTEXTMETRIC at 40) followed by the PostScript name, the IFIMETRICS, the
// kerning pairs and the width table. Records are read only after
// pdlDeviceFontRecordValid accepted them, so the readers here trust the
// offsets and counts. The IFIMETRICS is handed out in place (its offset is
// checked to be a multiple of 4); the head's fields are read by copying.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr DWORD kRecordTagField = 0;
inline constexpr DWORD kRecordModelBitField = 4;
inline constexpr DWORD kRecordSizeField = 8;  // resources: the second record's offset
inline constexpr DWORD kRecordNameField = 12;
inline constexpr DWORD kRecordIfiField = 16;
inline constexpr DWORD kRecordKernCountField = 20;
inline constexpr DWORD kRecordKernOffsetField = 24;
inline constexpr DWORD kRecordGlyphCountField = 28;
inline constexpr DWORD kRecordWidthOffsetField = 32;
inline constexpr DWORD kRecordFlagsField = 36;
inline constexpr DWORD kRecordExtTextMetricField = 40;
inline constexpr DWORD kExtTextMetricSize = 52;

// Record flags.
inline constexpr DWORD kDeviceFontFixedPitch = 0x04;
inline constexpr DWORD kDeviceFontSecondRecord = 0x08;
inline constexpr DWORD kDeviceFontMixedWidth = 0x10;
inline constexpr DWORD kDeviceFontVertical = 0x20;
inline constexpr DWORD kDeviceFontDoubleByte = 0x40;

// FD_KERNINGPAIR: two characters and the kerning in font units.
struct DeviceKerningPair {
    WCHAR wcFirst;
    WCHAR wcSecond;
    FWORD fwdKern;
};
static_assert(sizeof(DeviceKerningPair) == 6);

// A u32 field of the record head.
DWORD pdlRecordField(const BYTE* record, DWORD field) noexcept;
// The NUL-ended PostScript name.
const char* pdlRecordPsName(const BYTE* record) noexcept;
// The IFIMETRICS, in place (its offset is a multiple of 4).
const IFIMETRICS* pdlRecordIfi(const BYTE* record) noexcept;
// The kerning pairs in place, or null when the record has none.
const DeviceKerningPair* pdlRecordKerningPairs(const BYTE* record, DWORD* count) noexcept;
// The 52 bytes of the EXTTEXTMETRIC.
const BYTE* pdlRecordExtTextMetric(const BYTE* record) noexcept;

// The width of a code in font units: codes below 256 from the width table;
// larger (double-byte) codes the maximum increment for fonts of one fixed
// double-byte width, else the width of their high byte. Only the record's
// glyph count is read of the table: a code past it is 0 wide.
WORD pdlGlyphWidth(const BYTE* record, HGLYPH code) noexcept;

// Device font iFace (1 .. cDeviceFonts), or null.
const BYTE* pdlDeviceFont(const PdlPdev* pdev, ULONG iFace) noexcept;
// The number of device fonts (0 without a font state).
DWORD pdlDeviceFontCount(const PdlPdev* pdev) noexcept;

}  // namespace pscore
