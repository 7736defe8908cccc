// The TrueType-to-device font substitution table: UTF-16 pairs {TrueType
// face, device font}, each NUL-ended, ended by an empty name or by the end
// of the bytes held.
#pragma once

#include "pdev/pdl_pdev.h"

#include <settings/printer_tables.h>

namespace pscore {

inline constexpr DWORD kSubstNameMax = 79;  // characters of a name of the model's list

// The table of printer data (its size from "<Name>Size" first, at most
// ds::kPrinterTableMaxBytes), as UTF-16 units in the private heap; null when there
// is none. *outUnits: units held, the last of them a NUL.
WCHAR* pdlReadSubstTable(HANDLE printer, DWORD tableIndex, DWORD* outUnits) noexcept;
// The model's default list, each name cut to kSubstNameMax characters.
WCHAR* pdlCopyDefaultSubstTable(PdlPdev* pdev, DWORD* outUnits) noexcept;
// The device font paired with a face (exact comparison), or null.
const WCHAR* pdlLookupSubst(const WCHAR* table, DWORD units, const WCHAR* face) noexcept;

}  // namespace pscore
