// The PostScript formatter: text numbers, 24.8 reals, and the binary-token
// form of integers inside an open page.
#pragma once

#include <cstdarg>

#include "pdev/pdl_pdev.h"

namespace pscore {

// Formats and writes in the default output mode (PdlPdev::iDefaultOutputMode,
// 0 but while the path writer writes a bare path into application
// PostScript); answers the bytes written, or -1. The buffer
// is sized by what the format produces, so long %s arguments are whole.
LONG pdlFormat(PdlPdev* pdev, const char* format, ...) noexcept;
LONG pdlFormatV(PdlPdev* pdev, const char* format, std::va_list args) noexcept;
// The text form into a buffer of size bytes, always terminated; answers the
// length the whole text has (without the NUL), which may exceed size - 1.
DWORD pdlFormatToBuffer(char* buffer, DWORD size, const char* format, ...) noexcept;
DWORD pdlFormatToBufferV(char* buffer, DWORD size, const char* format, std::va_list args) noexcept;

// count LONG values separated by blanks.
BOOL pdlWriteIntegers(PdlPdev* pdev, DWORD count, ...) noexcept;
// Each value followed by a blank.
BOOL pdlWriteIntArray(PdlPdev* pdev, const LONG* values, DWORD count) noexcept;
// "%u %u _cv64" of the magnitude's high and low words, then " neg" when negative.
BOOL pdlWrite64(PdlPdev* pdev, DWORD low, DWORD high) noexcept;
// Copies at most size - 1 bytes, stops after a NUL, zero-fills the rest.
void pdlBoundedCopy(char* destination, const char* source, DWORD size) noexcept;

// Building blocks, for tests and the other writers.
DWORD pdlDecimal(LONG value, char* out) noexcept;       // answers the length, no NUL
DWORD pdlUnsignedDecimal(DWORD value, char* out) noexcept;
DWORD pdlFixed24_8(LONG value, char* out) noexcept;
DWORD pdlBinaryInteger(LONG value, BYTE* out) noexcept;

}  // namespace pscore
