/*
 * Picks compression values from the model's tables by the current settings. For images a setting
 * selects a row, the key an entry in it, and the image's size one of the entry's three choices;
 * for JPEG a setting selects a row of three values.
 */
#include "access/compression_choice.h"

namespace pscore {
namespace {

// A choice is a constant, or a setting's value, translated by the map where it lies inside it.
LONG choiceValue(const SettingsSource& source, const ds::CompressionChoice& c) {
    if (!c.isSetting) return c.value;
    LONG v = readSettingCode(source, static_cast<DWORD>(c.value));
    if (c.map && v >= 0 && static_cast<DWORD>(v) < c.mapCount) return c.map[v];
    return v;
}

// An exact key wins wherever it stands; otherwise an entry with key 0 serves, or null if there is
// none.
const ds::CompressionEntry* entryFor(const ds::CompressionRow& row, LONG key) {
    const ds::CompressionEntry* fallback = nullptr;
    for (DWORD i = 0; row.entries && i < row.count; ++i) {
        if (row.entries[i].key == key) return &row.entries[i];
        if (row.entries[i].key == 0) fallback = &row.entries[i];
    }
    return fallback;
}

LONG pairValue(const SettingsSource& source, const LONG (&pair)[2]) {
    return pair[0] ? readSettingCode(source, static_cast<DWORD>(pair[1])) : pair[1];
}

}  // namespace

LONG imageCompressionChoice(const SettingsSource& source, LONG key, LONG width, LONG height) noexcept {
    const ds::PsModelRecord& record = psModelRecord(source.host);
    LONG v = record.bitmapCompressionCode ? readSettingCode(source, record.bitmapCompressionCode) : 0;
    if (!record.pCompressionRows || record.iCompressionRowCount == 0) return v;
    const ds::CompressionEntry* entry = nullptr;
    if (v >= 0 && static_cast<DWORD>(v) < record.iCompressionRowCount) entry = entryFor(record.pCompressionRows[v], key);
    if (!entry) return settings::fCompressBitmaps(source) == 0 ? 4 : 0;
    // Computed in 64 bits: 70000 x 70000 is already too large for a LONG.
    LONGLONG area = static_cast<LONGLONG>(width) * height;
    // The area is tested before the width, so a small image takes choice 1 even if it is also
    // narrow.
    if (area < entry->areaThreshold) return choiceValue(source, entry->choices[1]);
    if (width < entry->widthThreshold) return choiceValue(source, entry->choices[2]);
    return choiceValue(source, entry->choices[0]);
}

bool jpegParameters(const SettingsSource& source, JpegParameters& out) noexcept {
    const ds::PsModelRecord& record = psModelRecord(source.host);
    if (!record.pJpegRows || !record.jpegCompressionCode) return false;
    LONG v = readSettingCode(source, record.jpegCompressionCode);
    if (v < 0 || static_cast<DWORD>(v) >= record.iJpegRowCount) return false;
    const ds::JpegParameterRow& row = record.pJpegRows[v];
    out = {pairValue(source, row.values[0]), pairValue(source, row.values[1]), pairValue(source, row.values[2])};
    return true;
}

}  // namespace pscore
