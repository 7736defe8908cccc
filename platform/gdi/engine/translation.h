// Colour translation between two engine palettes, as the engine hands it to
// a driver in an XLATEOBJ.
#pragma once

#include "engine_objects.h"
#include "live_objects.h"

#include <optional>

namespace dx::gdi {

inline constexpr DWORD kXlateTag = 0x54414c58;  // "XLAT"

struct Translation {
    XLATEOBJ xo{};
    DWORD tag = kXlateTag;
    LiveRegistration registration{&xo, kXlateTag};
    std::shared_ptr<Palette> source;
    std::shared_ptr<Palette> target;
    std::vector<ULONG> table;  // source index to target colour, for an indexed source
    // Colour to monochrome: 1 where the source colour is this one, 0 elsewhere.
    std::optional<COLORREF> monoBackground;
};

// The translation from one palette to another; null palettes give the trivial one.
std::unique_ptr<Translation> translationCreate(HPALETTE source, HPALETTE target);

// A two-colour source (index 0 and index 1) into the target palette.
std::unique_ptr<Translation> translationTwoColours(COLORREF zero, COLORREF one, HPALETTE target);
// Colour to a two-colour target: 1 where the source's colour is background.
std::unique_ptr<Translation> translationToMono(HPALETTE source, HPALETTE target, COLORREF background);

// The engine's translation behind an XLATEOBJ, or null for one it did not make.
Translation* translationFromObject(XLATEOBJ* pxlo);
// A source value translated as XLATEOBJ_iXlate does, for a translation
// already looked up (a caller translating many values asks once).
ULONG translateColor(const Translation& translation, ULONG color);

// A colour (0x00BBGGRR) in a palette's layout, and back.
ULONG colorToPalette(const Palette& palette, COLORREF rgb);
COLORREF colorFromPalette(const Palette& palette, ULONG color);

}  // namespace dx::gdi
