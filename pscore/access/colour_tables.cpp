/*
 * Turns colour settings into lookup tables indexed by a colour byte. For grey, greyWeights picks
 * the three weights and fillGreyTables multiplies them out. For colour, three identity tables are
 * changed by level, contrast and brightness in turn.
 */
#include "access/colour_tables.h"

#include <algorithm>

namespace pscore {
namespace {

// The settings come from DEVMODEs and settings blobs: any 32-bit value is
// computed in 64 bits, where no product can overflow.
BYTE clamp(LONGLONG v) { return static_cast<BYTE>(std::clamp<LONGLONG>(v, 0, 255)); }

// The level is a percentage of 256: 50 adds 128, and -100 takes every entry to 0.
void addLevel(ColourTable& table, LONG level) {
    for (BYTE& e : table) e = clamp(e + static_cast<LONGLONG>(level) * 256 / 100);
}

// Spreads the entries away from 127, which stays put: at contrast 50, 200 becomes 236 and 50
// becomes 12.
void applyContrast(ColourTable& table, LONG contrast) {
    for (BYTE& e : table) e = clamp(e - (127 - e) * static_cast<LONGLONG>(contrast) / 100);
}

}  // namespace

GreyWeights greyWeights(const SettingsSource& source) noexcept {
    const ds::PsModelRecord& record = psModelRecord(source.host);
    LONG packed = record.iGreyWeights;
    if (record.pGreyWeightTable && record.iGreyWeightCount > 0) {
        // With a table present, iGreyWeights is a setting code, not packed weights.
        LONG v = readSettingCode(source, static_cast<DWORD>(record.iGreyWeights));
        packed = v >= 0 && static_cast<DWORD>(v) < record.iGreyWeightCount ? record.pGreyWeightTable[v] : 0;
    }
    if (packed == 0) packed = kDefaultGreyWeights;
    // The shift is done unsigned, so a set top bit does not make blue negative.
    return {packed & 0xff, (packed >> 8) & 0xff, static_cast<LONG>(static_cast<DWORD>(packed) >> 16)};
}

void fillGreyTables(const GreyWeights& weights, WORD (&tables)[3][256]) noexcept {
    for (LONG i = 0; i < 256; ++i) {
        tables[0][i] = static_cast<WORD>(i * weights.red);
        tables[1][i] = static_cast<WORD>(i * weights.green);
        tables[2][i] = static_cast<WORD>(i * weights.blue);
    }
}

bool colourAdjustment(const SettingsSource& source, ColourAdjustment& out) noexcept {
    if (settings::iColourAtDriver(source) == 0) return false;
    LONG red = settings::iRedLevel(source), green = settings::iGreenLevel(source), blue = settings::iBlueLevel(source);
    LONG contrast = settings::iContrast(source), bright = settings::iBright(source);
    if (!red && !green && !blue && !contrast && !bright) return false;
    ColourAdjustment t;
    for (LONG i = 0; i < 256; ++i) t.red[i] = t.green[i] = t.blue[i] = static_cast<BYTE>(i);
    addLevel(t.red, red);
    addLevel(t.green, green);
    addLevel(t.blue, blue);
    for (ColourTable* table : {&t.red, &t.green, &t.blue}) {
        // Each step clamps to a byte, so changing the order would change the results.
        applyContrast(*table, contrast);
        addLevel(*table, bright);
    }
    out = t;
    return true;
}

}  // namespace pscore
