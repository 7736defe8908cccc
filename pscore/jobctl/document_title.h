// The document title: the document name made safe for a PostScript string
// and a DSC comment line.
#pragma once

#include "pscore/pdev_prefix.h"
#include <win/types.h>

namespace pscore {

// Converts name to the ANSI code page and copies it into title: a byte
// outside 0x20-0x7E, or one of replaced (when given), becomes "*"; "(", ")"
// and "\" get a "\" in front. At most 158 bytes of the name are read and
// the copy stops once 158 bytes are written, so an escaped last character
// makes the title 159 bytes, the field's length. Answers the length written.
DWORD pdlBuildTitle(const WCHAR* name, const char* replaced, CHAR (&title)[kPdlTitleChars + 1]) noexcept;

}  // namespace pscore
