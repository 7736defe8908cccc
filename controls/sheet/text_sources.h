// The pieces both text lookups of a sheet share: its text pool's buffers and
// the two places a text is read from (the string table, and type-256
// resources for ids above 65536, whose table ids have only 16 bits).
#pragma once

#include "controls/page_data.h"

namespace uic {

inline constexpr UINT kFirstResourceTextId = 65537;

// Buffer n of the sheet's pool, allocating the pool on first use; null
// without memory or for a buffer the pool does not have.
WCHAR* poolBuffer(PageData* d, int n) noexcept;
// Copies at most units characters, cut at the buffer, always terminated.
void copyText(WCHAR* to, const WCHAR* from, SIZE_T units) noexcept;
SIZE_T boundedLength(const WCHAR* text, SIZE_T limit) noexcept;
// A type-256 resource named by the id's low 16 bits.
bool resourceText(HINSTANCE instance, UINT id, WCHAR* to) noexcept;
// Only when the table block holding the id exists and the string is not empty.
bool tableText(HINSTANCE instance, UINT id, WCHAR* to) noexcept;
// The one of the two the id names.
bool sheetSourceText(HINSTANCE instance, UINT id, WCHAR* to) noexcept;

}  // namespace uic
