// The font database's entries and the checks of each device-font record:
// every offset and count is tested against the bytes before it is used.
#include "fonts/font_database.h"

#include <cstddef>
#include <cstring>

#include "fonts/byte_span.h"
#include "fonts/device_font_record.h"
#include <win/winddi.h>

namespace pscore {
namespace {

constexpr DWORD kFileTagOffset = 16;
constexpr DWORD kFirstEntryOffset = 12;
constexpr BYTE kFileTag[4] = {'F', 'O', 'N', 'T'};

bool arrayFits(const ByteSpan& record, DWORD offset, DWORD count, DWORD elementSize, DWORD alignment) {
    if (count == 0) return true;
    return offset % alignment == 0 && record.fits64(offset, static_cast<ULONGLONG>(count) * elementSize);
}

// A PTRDIFF of the IFIMETRICS: 0, or an offset inside it.
bool ifiOffsetInside(const ByteSpan& ifi, LONG offset) {
    return offset >= 0 && static_cast<DWORD>(offset) < ifi.size;
}

bool ifiNameValid(const ByteSpan& ifi, LONG offset) {
    return ifiOffsetInside(ifi, offset) && offset != 0 && ifi.terminated16(static_cast<DWORD>(offset));
}

bool ifiValid(const ByteSpan& record, DWORD offset) {
    DWORD cjThis = 0;
    if (offset % 4 != 0 || !record.u32(offset, cjThis)) return false;
    if (cjThis < sizeof(IFIMETRICS) || !record.fits(offset, cjThis)) return false;
    ByteSpan ifi = record.sub(offset, cjThis);
    IFIMETRICS m;
    std::memcpy(&m, ifi.data, sizeof m);
    return ifiNameValid(ifi, m.dpwszFamilyName) && ifiNameValid(ifi, m.dpwszStyleName) &&
           ifiNameValid(ifi, m.dpwszFaceName) && ifiNameValid(ifi, m.dpwszUniqueName) &&
           ifiOffsetInside(ifi, m.dpFontSim) && ifiOffsetInside(ifi, m.dpCharSets);
}

}  // namespace

BOOL pdlDeviceFontRecordValid(const BYTE* bytes, DWORD size) noexcept {
    ByteSpan record{bytes, size};
    if (!bytes || size < kDeviceFontRecordHead) return FALSE;
    DWORD name, ifi, kernCount, kernOffset, glyphs, widths;
    record.u32(kRecordNameField, name);
    record.u32(kRecordIfiField, ifi);
    record.u32(kRecordKernCountField, kernCount);
    record.u32(kRecordKernOffsetField, kernOffset);
    record.u32(kRecordGlyphCountField, glyphs);
    record.u32(kRecordWidthOffsetField, widths);
    return record.terminated8(name) && ifiValid(record, ifi) &&
           arrayFits(record, kernOffset, kernCount, sizeof(DeviceKerningPair), 2) && arrayFits(record, widths, glyphs, 2, 2);
}

BOOL pdlWalkFontDatabaseBytes(const BYTE* bytes, DWORD size, void* context, FontDatabaseCallback callback) noexcept {
    ByteSpan file{bytes, size};
    DWORD entry = 0;
    if (!bytes || !callback || size < kFontDatabaseHeaderSize) return TRUE;
    if (std::memcmp(bytes + kFileTagOffset, kFileTag, sizeof kFileTag) != 0) return TRUE;
    file.u32(kFirstEntryOffset, entry);
    BOOL result = TRUE;
    // Each entry must lie past the header and past the entry before it, so
    // the walk moves forward through a finite file and always ends; entries
    // are dword-aligned, as the records' fields are read in place.
    DWORD floor = kFontDatabaseHeaderSize;
    while (entry != 0 && entry >= floor && entry % 4 == 0) {
        DWORD next = 0, recordSize = 0, tag = 0;
        if (!file.u32(entry, next) || !file.u32(entry + 4, recordSize)) break;
        ULONGLONG recordAt = static_cast<ULONGLONG>(entry) + kFontEntryHeaderSize;
        if (recordSize == 0 || !file.fits64(recordAt, recordSize)) break;
        if (!file.u32(static_cast<DWORD>(recordAt), tag) || tag != kDeviceFontTag) break;
        result = callback(context, bytes + recordAt, recordSize);
        if (!result) break;
        floor = entry + 1;
        entry = next;
    }
    return result;
}

}  // namespace pscore
