// The one write path of the generator: it begins the page when output is not
// yet allowed, switches the output mode that brackets application PostScript,
// and hands the bytes to the top of the output filter stack.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

enum OutputMode : LONG {
    kModeGenerator = 0,
    kModeApplication = 1,
    kModePathInApplication = 2,
    kModeTransformReset = 3,
    kModeKeep = -1,
};

inline constexpr DWORD kWriteDevSkipInEpsOrMacro = 0x400;

BOOL pdlWrite(PdlPdev* pdev, const void* bytes, DWORD count, LONG mode) noexcept;
BOOL pdlWriteString(PdlPdev* pdev, const char* text, LONG mode) noexcept;
// Switches the output mode, emitting the bracket and document comments.
BOOL pdlSetOutputMode(PdlPdev* pdev, LONG mode) noexcept;
// Begins the page when neither page output nor document ending is flagged.
BOOL pdlEnsurePageBegun(PdlPdev* pdev) noexcept;

// _pdlWriteDev@16.
extern "C" BOOL pdlWriteDev(PdlPdev* pdev, DWORD flags, const void* buffer, DWORD count) noexcept;

// Two upper-case digits a byte, in lines of 128 characters; no line end after the last.
BOOL pdlWriteHex(PdlPdev* pdev, const BYTE* bytes, DWORD count, LONG mode) noexcept;

// Unit conversions of the drawing code: lengths in 1/256 point.
LONG pdlToDevice(LONG length, LONG dpi) noexcept;
LONG pdlToMicrometres(LONG length) noexcept;
LONG pdlFromModelUnits(LONG value, LONG unitsPerInch) noexcept;
// The resolution lengths convert at: 72 in EPS mode without the special pass-through.
LONG pdlEffectiveResolution(const PdlPdev* pdev) noexcept;

}  // namespace pscore
