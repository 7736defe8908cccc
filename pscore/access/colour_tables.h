// Grey weights and the colour adjustment tables of a PDEV's settings.
#pragma once

#include "access/settings_by_id.h"

#include <array>

namespace pscore {

struct GreyWeights {
    LONG red, green, blue;
};
inline constexpr LONG kDefaultGreyWeights = 0x1C974D;  // 77, 151, 28

// The model's weight table by the setting word 48 names, else word 48 itself
// (0: the default); byte 0 red, byte 1 green, bits 16 and up blue.
GreyWeights greyWeights(const SettingsSource& source) noexcept;

// Three 256-entry tables of i x weight; a grey level is (red[r] + green[g] + blue[b]) / 256.
void fillGreyTables(const GreyWeights& weights, WORD (&tables)[3][256]) noexcept;

using ColourTable = std::array<BYTE, 256>;
struct ColourAdjustment {
    ColourTable red, green, blue;
};

// The tables when iColourAtDriver (through the remap) is on and a level,
// contrast or brightness is non-zero; false, leaving out alone, otherwise.
bool colourAdjustment(const SettingsSource& source, ColourAdjustment& out) noexcept;

}  // namespace pscore
