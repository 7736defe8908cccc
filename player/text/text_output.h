// Text records (type 20): one string in one font at one position, drawn
// glyph by glyph under a font's matrix and in runs where a device font's
// extra characters are drawn with the substitutes the rendering host names.
#pragma once

#include "text/fonts.h"
#include "reader/player_context.h"

#include <journal/byte_io.h>
#include <journal/record_parts.h>
#include <render/private_escapes.h>

#include <span>
#include <vector>

namespace player {

// The substitution-detail query's input before its entries.
inline constexpr std::size_t kSubstQueryHeadBytes = journal::fixedSize<rk::SubstDetailQuery>();
inline constexpr WORD kTextGlyphIndices = 0x100;  // accelerator flag

// What a text record carries besides its header.
struct TextBody {
    UINT options = 0;
    RECT opaque{};
    std::vector<WCHAR> characters;
    std::vector<INT> advances;  // empty when none were recorded
    std::vector<RECT> extras;   // underline and strike-out lines, filled in the text's colour
};

int jpPlayText(PlayerContext& ctx);
// Reads the rest of the record (the header's position turned on a turned
// page) and selects its clip. Answers the error code.
int jpReadText(PlayerContext& ctx, journal::TextHead& head, TextBody& body);
void jpSetTextAttrs(PlayerContext& ctx, const journal::TextHead& head, UINT options);
bool jpQuerySubstDetail(PlayerContext& ctx, FontDef& def);
// def is null for text in the font the DC holds.
bool jpDrawText(PlayerContext& ctx, FontDef* def, const journal::TextHead& head, std::span<WCHAR> characters,
                UINT options, std::span<const INT> advances);
// advanceSum: in, the advances drawn before; out, with this call's added
// (glyph by glyph under a matrix only).
bool jpTextOutTransformed(const FontDef* def, const journal::TextHead& head, PlayerContext& ctx, int x, int y,
                          UINT options, const RECT* rect, std::span<const WCHAR> characters,
                          std::span<const INT> advances, LONG& advanceSum);

}  // namespace player
