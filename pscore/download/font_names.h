// The PostScript names of downloaded fonts and their sub-fonts, and the
// IFIMETRICS names they are made from.
#pragma once

#include "fonts/font_names.h"
#include "fonts/font_state.h"
#include <win/winddi.h>

namespace pscore {

// The name of a downloaded font. The plain form (faces downloaded by
// name): the face name, "i" and "b" for the simulations, made safe. The
// unique form (text downloads): the face name, the simulations, with a
// transform the em vector in device units, then "_", the PDEV's name counter
// in hexadecimal and "_"; the bytes outside PostScript's regular
// characters are dropped and the CRC-32 of the unfiltered name follows as
// eight hexadecimal digits. The face part is cut so that the whole fits 79 bytes.
void pdlMakeFontName(PdlPdev* pdev, FONTOBJ* fo, XFORMOBJ* xo, const IFIMETRICS* ifi, char (&out)[kFontNameSize],
                     BOOL plain) noexcept;

// Appends "_" and the three digits of a sub-font: code / 25000, then
// (code / 250) mod 100; nothing when the name has no room.
void pdlAppendSubfontSuffix(char (&name)[kFontNameSize], WORD code) noexcept;

}  // namespace pscore
