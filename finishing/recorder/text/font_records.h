// Fonts (type 11) as the player rebuilds them, and the TrueType files
// (type 31) embedded once a job. The text hook and DOWNLOADFACE share the
// font record writer.
#pragma once

#include "drawing/drawing_output.h"

#include <recorder/private_escapes.h>
#include <win/winddi.h>

#include <cstddef>
#include <string_view>

namespace jf {

// The entries of the embedded-font list; those of the device-font list are
// the escape's (kDeviceFontEntryBytes).
inline constexpr std::size_t kEmbeddedFontEntryBytes = 80;

// The transform part of a font record: from the font's matrix (font units,
// y down, to device pixels), its units per em and average character width.
struct FontTransform {
    bool general = false;   // the four floats follow the names
    LONG emHeight = 0;
    LONG averageWidth = 0;  // 0 unless stretched
    LONG averageVector[2] = {};
};
FontTransform fontTransform(const XFORML& matrix, LONG unitsPerEm, LONG averageCharWidth) noexcept;

// Writes the font's record unless the document has it already; baseline:
// from the first to the farthest glyph of the text that needs it. In
// capture mode the record goes to the capture buffer with own offset 0.
// Answers 0 with the record's reference, ERROR_INVALID_PARAMETER for a font
// without metrics, or the sticky error.
DWORD fontRecord(const Recording& r, FONTOBJ* font, POINTL baseline, DWORD& reference) noexcept;

// The reference of the font's TrueType file record, written at the font's
// first use in the job; 0 when the printer's device font stands in, for a
// device font, or on an error (then the sticky error is set).
DWORD trueTypeFileReference(const Recording& r, FONTOBJ* font, const IFIMETRICS& ifi) noexcept;

// A name of the font's metrics: the characters from its offset up to the
// terminator, inside the metrics' cjThis bytes; empty when outside.
std::u16string_view metricsName(const IFIMETRICS& ifi, PTRDIFF offset) noexcept;
// A name cut to at most chars characters, never inside a surrogate pair.
std::u16string_view cutName(std::u16string_view name, std::size_t chars) noexcept;

}  // namespace jf
