// The DSC brackets of a block of data: "%%BeginData:" with the length in
// characters and "%%EndData", for data whose length is known before it is
// written (none for compressed or ASCII85 data). Written only with fDSC 2
// or more.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

// filterSet: the encoding stages the data passes (the image encoding
// flags), kDataHex for plain hexadecimal data, or kDataBinary for bytes
// written as they are. extra: characters between the comment and the data
// (the operator that reads it).
inline constexpr LONG kDataHex = -1;
inline constexpr LONG kDataBinary = 0x100;

// The length the comment states for count items of bytesPerItem, or -1 when
// none can be stated (compressed, quoted or ASCII85 data).
LONG pdlDataLength(LONG count, LONG bytesPerItem, LONG filterSet, LONG extra) noexcept;

// lineOpen: the text before the comment does not end its line.
BOOL pdlBeginData(PdlPdev* pdev, LONG count, LONG bytesPerItem, LONG filterSet, LONG extra,
                  bool lineOpen = false) noexcept;
// Closes the bracket pdlBeginData opened, if it opened one.
BOOL pdlEndData(PdlPdev* pdev) noexcept;

}  // namespace pscore
