// Choosing the face of a logical font: by its name (a printer's device
// fonts first unless TrueType is asked for), then the substitutes of the
// common Windows names, then by pitch and family; inside the family the
// face that covers the charset with the nearest weight and slant, and the
// bold and italic simulations for what the face lacks.
#pragma once

#include "font_face.h"

#include <optional>

namespace dx::gdi {

struct FontChoice {
    std::shared_ptr<const FontFace> face;
    BYTE charset = ANSI_CHARSET;
    FLONG simulations = 0;  // FO_SIM_BOLD, FO_SIM_ITALIC
};

// The weight GDI asks for: FW_DONTCARE is FW_NORMAL.
int requestedWeight(const LOGFONTW& lf);

// Nothing only when neither list has a face.
std::optional<FontChoice> matchFont(const LOGFONTW& lf, const FaceList& deviceFonts, const FaceList& trueTypeFonts);

// The family name a logical font's name stands for, or the name itself.
std::u16string substituteFamily(std::u16string_view name);

}  // namespace dx::gdi
