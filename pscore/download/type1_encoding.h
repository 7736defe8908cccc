// The Type 1 font format's two layers: charstrings (numbers and commands in
// their byte encoding, built in the font state's buffer) and the eexec
// section (every byte encrypted, written as hexadecimal lines or through
// the ASCII85 stage).
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr WORD kEexecKey = 55665;
inline constexpr WORD kCharstringKey = 4330;
// The four bytes that start every eexec section and every charstring.
inline constexpr BYTE kLenIvBytes[4] = {71, 36, 181, 202};

// Charstring commands; two-byte commands (escape 12) carry 0x0C00.
enum CharstringCommand : DWORD {
    kCsVmoveto = 4,
    kCsRlineto = 5,
    kCsHlineto = 6,
    kCsVlineto = 7,
    kCsRrcurveto = 8,
    kCsClosepath = 9,
    kCsHsbw = 13,
    kCsEndchar = 14,
    kCsRmoveto = 21,
    kCsHmoveto = 22,
    kCsVhcurveto = 30,
    kCsHvcurveto = 31,
    kCsSbw = 0x0C07,
};

// The byte encoding of one charstring number; answers its length (1, 2 or 5).
DWORD pdlEncodeCharstringNumber(LONG value, BYTE out[5]) noexcept;

// Appends a number to the charstring buffer, first divided by 16 as
// (v + 7) >> 4 when divide is set. False when the buffer cannot grow.
BOOL pdlCharstringNumber(PdlPdev* pdev, LONG value, BOOL divide) noexcept;
// Appends count LONG operands (each as pdlCharstringNumber) and the command.
BOOL pdlCharstringOp(PdlPdev* pdev, BOOL divide, DWORD command, DWORD count, ...) noexcept;
// The charstring built so far.
const BYTE* pdlCharstringBytes(const PdlPdev* pdev, DWORD* count) noexcept;
// Empties the buffer (after each glyph), keeping it for the next.
void pdlCharstringClear(PdlPdev* pdev) noexcept;
// Appends count bytes of a charstring built before.
BOOL pdlCharstringAppend(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;
// Frees the buffer (after a download); the next number starts a new one.
void pdlCharstringFree(PdlPdev* pdev) noexcept;

// Encrypts count bytes in place with the Type 1 cipher from key; answers the key that follows.
WORD pdlEncryptBytes(BYTE* bytes, DWORD count, WORD key) noexcept;

// Starts an eexec section: key 55665, a fresh hex line, hex or ASCII85 as
// the output protocol has it; the four starting bytes are written.
BOOL pdlBeginEexecSection(PdlPdev* pdev) noexcept;
// Encrypts and writes bytes into the open section.
BOOL pdlWriteEexecBytes(PdlPdev* pdev, const void* bytes, DWORD count) noexcept;
// Formats as the PostScript formatter's text form and writes it encrypted.
BOOL pdlWriteEexecFormat(PdlPdev* pdev, const char* format, ...) noexcept;

// ASCII85 output: the output protocol is ASCII.
bool pdlAscii85Output(const PdlPdev* pdev) noexcept;

}  // namespace pscore
