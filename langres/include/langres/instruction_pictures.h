// The manual duplex instruction pictures of the language library: resources
// of the string type "METAFILE", each a 16-bit Windows metafile, named by
// the page's orientation, the output tray and the binding edge.
#pragma once

#include <win/types.h>

namespace langres {

// The resource type of the pictures (a name, not a number).
inline constexpr const WCHAR* kInstructionPictureType = u"METAFILE";

// The picture for the settings: "P" for portrait (dmOrientation 1), "L" for
// any other orientation; "FaceUp" when iFaceUpTray is non-zero, "FaceDn"
// otherwise; "LE" for long-edge binding (iDuplex 1), "SE" for short-edge
// (iDuplex 2). Any other iDuplex names no picture: null. The library stores
// the names in capitals; resource names are found in any case.
inline const WCHAR* instructionPictureName(int orientation, int faceUpTray, int duplex) noexcept {
    static constexpr const WCHAR* kNames[2][2][2] = {
        {{u"PFaceDnLE", u"PFaceDnSE"}, {u"PFaceUpLE", u"PFaceUpSE"}},
        {{u"LFaceDnLE", u"LFaceDnSE"}, {u"LFaceUpLE", u"LFaceUpSE"}},
    };
    if (duplex != 1 && duplex != 2) return nullptr;
    return kNames[orientation == 1 ? 0 : 1][faceUpTray != 0 ? 1 : 0][duplex - 1];
}

}  // namespace langres
