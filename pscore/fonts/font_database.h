// The font database file named by the printer data "FontDataBase": a header
// with "FONT" at byte 16 and the first entry's offset at byte 12; each entry
// {next offset, record size, header} with a device-font record at +296.
// Every offset and size is checked against the file; entries must lie at
// increasing offsets, so a walk always ends.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr DWORD kFontDatabaseHeaderSize = 20;
inline constexpr DWORD kFontEntryHeaderSize = 296;
inline constexpr DWORD kDeviceFontTag = 0x54565153;  // "SQVT"
inline constexpr DWORD kDeviceFontRecordHead = 92;   // the fixed fields and the EXTTEXTMETRIC

// Called per entry with its record; a FALSE answer ends the walk.
using FontDatabaseCallback = BOOL (*)(void* context, const BYTE* record, DWORD size) noexcept;

// Walks the bytes of a database; answers the last callback result (TRUE when
// there was none). Ends at the first entry that does not fit, has size 0,
// lacks the tag or does not lie past the one before.
BOOL pdlWalkFontDatabaseBytes(const BYTE* file, DWORD size, void* context, FontDatabaseCallback callback) noexcept;

// A device-font record whose offsets and counts all lie inside its size.
BOOL pdlDeviceFontRecordValid(const BYTE* record, DWORD size) noexcept;

// Reads the file named by "FontDataBase" into the private heap, once; TRUE
// when a copy is held. Nothing in a font-download document.
BOOL pdlLoadFontDatabase(PdlPdev* pdev) noexcept;
void pdlFreeFontDatabase(PdlPdev* pdev) noexcept;
BOOL pdlWalkFontDatabase(PdlPdev* pdev, void* context, FontDatabaseCallback callback) noexcept;

}  // namespace pscore
