// The fonts resident in every model's printer, as packed UTF-16 pairs
// {Windows face name, PostScript font name}, each name NUL-terminated, the
// list ended by an empty name: the layout of a stored TrueType font
// substitution table. One list for all models: the generator's default
// substitutions and the substitution dialogs' default choices both read it.
#pragma once

#include <win/types.h>

namespace ds {

struct ResidentFontList {
    const WCHAR* pairs;
    DWORD bytes;  // every NUL counted, the final one too
};

extern const ResidentFontList kResidentFonts;

}  // namespace ds
