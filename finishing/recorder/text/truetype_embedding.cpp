// TrueType files in the journal: a font the printer has as a device font
// is left to it; any other engine font's file is written once a job and
// found again in the embedded-font list by its face's identity.
#include "text/font_records.h"

#include "job/journal_output.h"

#include <finishing/private_heap.h>
#include <journal/byte_io.h>
#include <journal/record_parts.h>
#include <recorder/private_escapes.h>
#include <win/errors.h>

#include <cstring>
#include <iterator>
#include <string_view>

namespace jf {
namespace {

// The flag bits of a device-font list entry (DeviceFontEntry).
constexpr BYTE kDeviceFontTechnology = 0x03;  // bit 0 TrueType, bit 1 bitmap
// Stands at a different bit than in the face's information word, where FM_INFO_ARB_XFORMS is 0x10,
// so the two can't be compared without translation.
constexpr BYTE kDeviceFontArbitraryTransforms = 0x04;

// An embedded-font list entry: {u32 hash, u16 weight, byte character set,
// byte pitch and family, u16 information bits, WCHAR family[33], u32 reference}.
constexpr std::size_t kEmbeddedWeightAt = 4;
constexpr std::size_t kEmbeddedCharSetAt = 6;
constexpr std::size_t kEmbeddedPitchAt = 7;
constexpr std::size_t kEmbeddedInfoAt = 8;
constexpr std::size_t kEmbeddedFamilyAt = 10;
constexpr std::size_t kEmbeddedFamilyChars = 33;
// Follows from the field before it: the family starts at 10 and takes 33 characters of two bytes,
// and 10 + 66 = 76. A change to the name length moves this offset and the entry size with it.
constexpr std::size_t kEmbeddedReferenceAt = 76;
constexpr DWORD kEmbeddedGrowth = 32;
// The three bits come to 0x01 | 0x02 | 0x10 = 0x13. Other information bits must stay out, or one
// face could fail to match its own entry.
constexpr DWORD kIdentityInfoBits = FM_INFO_TECH_TRUETYPE | FM_INFO_TECH_BITMAP | FM_INFO_ARB_XFORMS;

// Reads low byte first, one byte at a time, so the position needs no alignment. The other three
// helpers keep the same order.
WORD wordAt(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
DWORD dwordAt(const BYTE* at) { return wordAt(at) | DWORD{wordAt(at + 2)} << 16; }
void putWord(BYTE* at, WORD v) { at[0] = static_cast<BYTE>(v), at[1] = static_cast<BYTE>(v >> 8); }
void putDword(BYTE* at, DWORD v) { putWord(at, static_cast<WORD>(v)), putWord(at + 2, static_cast<WORD>(v >> 16)); }

// The characters of a WCHAR field up to its terminator.
bool sameName(const BYTE* field, std::size_t chars, std::u16string_view name) {
    // The length is bounded by the field as well as by the terminator, so a field filled to its
    // last character is still read within its limits.
    std::size_t n = 0;
    while (n < chars && wordAt(field + 2 * n) != 0) ++n;
    if (n != name.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (wordAt(field + 2 * i) != name[i]) return false;
    return true;
}

// A device font's face name up to its terminator.
bool sameFace(const DeviceFontEntry& entry, std::u16string_view name) {
    std::size_t n = 0;
    while (n < std::size(entry.face) && entry.face[n] != 0) ++n;
    return std::u16string_view(entry.face, n) == name;
}

// The face's identity as both lists hold it.
struct Face {
    WORD weight;
    BYTE charSet;
    BYTE pitchAndFamily;
    WORD info;  // information bits AND 0x13
    std::u16string_view family;
};

// The family is held as a view, so a Face must not outlive the characters it refers to.
Face faceOf(const IFIMETRICS& ifi) {
    return {ifi.usWinWeight, ifi.jWinCharSet, ifi.jWinPitchAndFamily, static_cast<WORD>(ifi.flInfo & kIdentityInfoBits),
            metricsName(ifi, ifi.dpwszFamilyName)};
}

// XOR ignores the order of letters, so different faces can share a hash; it only speeds up the
// search, and the fields are compared as well. With info 0x11, character set 0, pitch 0x22, weight
// 400 and family "Arial", the fields give 0x1A3, the letters 0x57, and the result is 0x1F4.
DWORD hashOf(const Face& face) {
    DWORD hash = DWORD{face.info} ^ face.charSet ^ face.pitchAndFamily ^ face.weight;
    for (char16_t c : face.family) hash ^= c;
    return hash;
}

bool printerHasFace(const JfJobState& state, const Face& face) {
    // Brings the face's bits into the layout of the list entry: the two technology bits keep their
    // places, while 0x10 becomes 0x04. Info 0x11 therefore asks for flags 0x05.
    const BYTE wantedFlags = static_cast<BYTE>((face.info & kDeviceFontTechnology) |
                                               ((face.info & FM_INFO_ARB_XFORMS) ? kDeviceFontArbitraryTransforms : 0));
    for (DWORD i = 0; i < state.deviceFontCount; ++i) {
        journal::ByteReader in({state.deviceFonts + std::size_t{i} * kDeviceFontEntryBytes, kDeviceFontEntryBytes});
        DeviceFontEntry entry;
        journal::readFixed(in, entry);
        // Flag bits outside the three compared ones are dropped, so they can't prevent a match.
        const BYTE flags = entry.flags & (kDeviceFontTechnology | kDeviceFontArbitraryTransforms);
        if (entry.weight == face.weight && entry.charSet == face.charSet &&
            entry.pitchAndFamily == face.pitchAndFamily && flags == wantedFlags && sameFace(entry, face.family))
            return true;
    }
    return false;
}

// Returns 0 when no entry matches, which the caller takes as the sign to write the file.
DWORD embeddedReference(const JfJobState& state, const Face& face, DWORD hash) {
    // Must be cut with the same bound as in addEmbedded, otherwise a long family would never match
    // its own entry. The hash still covers the uncut name.
    const std::u16string_view kept = cutName(face.family, kEmbeddedFamilyChars - 1);
    for (DWORD i = 0; i < state.embeddedFontCount; ++i) {
        const BYTE* entry = state.embeddedFonts + std::size_t{i} * kEmbeddedFontEntryBytes;
        if (dwordAt(entry) == hash && wordAt(entry + kEmbeddedWeightAt) == face.weight &&
            entry[kEmbeddedCharSetAt] == face.charSet && entry[kEmbeddedPitchAt] == face.pitchAndFamily &&
            wordAt(entry + kEmbeddedInfoAt) == face.info &&
            sameName(entry + kEmbeddedFamilyAt, kEmbeddedFamilyChars, kept))
            return dwordAt(entry + kEmbeddedReferenceAt);
    }
    return 0;
}

bool addEmbedded(JfJobState& state, const Face& face, DWORD hash, DWORD reference) {
    if (state.embeddedFontCount == state.embeddedFontCapacity) {
        // Room is added for 32 entries at a time. Pointer and capacity change only after the
        // allocation has succeeded, so a failure leaves the list fields as they were.
        const DWORD capacity = state.embeddedFontCapacity + kEmbeddedGrowth;
        void* grown = state.embeddedFonts != nullptr
                          ? jfHeapRealloc(state.embeddedFonts, std::size_t{capacity} * kEmbeddedFontEntryBytes)
                          : jfHeapAlloc(std::size_t{capacity} * kEmbeddedFontEntryBytes);
        if (grown == nullptr) return false;
        state.embeddedFonts = static_cast<BYTE*>(grown);
        state.embeddedFontCapacity = capacity;
    }
    BYTE* entry = state.embeddedFonts + std::size_t{state.embeddedFontCount} * kEmbeddedFontEntryBytes;
    // Clearing the whole entry also supplies the family's terminator, since only the name's own
    // characters are written below.
    std::memset(entry, 0, kEmbeddedFontEntryBytes);
    putDword(entry, hash);
    putWord(entry + kEmbeddedWeightAt, face.weight);
    entry[kEmbeddedCharSetAt] = face.charSet;
    entry[kEmbeddedPitchAt] = face.pitchAndFamily;
    putWord(entry + kEmbeddedInfoAt, face.info);
    const std::u16string_view kept = cutName(face.family, kEmbeddedFamilyChars - 1);
    for (std::size_t i = 0; i < kept.size(); ++i) putWord(entry + kEmbeddedFamilyAt + 2 * i, kept[i]);
    putDword(entry + kEmbeddedReferenceAt, reference);
    // Counted last, once the entry is complete.
    ++state.embeddedFontCount;
    return true;
}

// Type 31 with the file, or with none (n = 1) when the engine has no file.
DWORD writeFontFile(const Recording& r, FONTOBJ* font, DWORD& own) {
    ULONG size = 0;
    const void* file = FONTOBJ_pvTrueTypeFontFile(font, &size);
    if (file == nullptr) size = 0;
    // The head stores size + 1, which would wrap to 0 for this size. The test comes before the
    // record is begun, so nothing of it has been written yet.
    if (size == 0xFFFFFFFFu) return setStickyError(*r.state, ERROR_ARITHMETIC_OVERFLOW);
    if (DWORD error = jfBeginRecord(r.pdev, journal::kRecordTrueTypeFile)) return error;
    // Taken between the beginning of the record and its head, because the offset moves on with
    // what is appended. The same number goes into the head and back to the caller as the
    // reference.
    own = r.state->journalOffset - 1;
    if (DWORD error = appendFixed(r.pdev, journal::TrueTypeFileHead{own, size + 1, 1})) return error;
    return jfAppend(r.pdev, file, size);
}

}  // namespace

// Returns 0 whenever there is no reference to use: the printer has the face, the font is a device
// font, or an error occurred. The cheap tests and the list search come before the write, so a face
// already listed is not written again.
DWORD trueTypeFileReference(const Recording& r, FONTOBJ* font, const IFIMETRICS& ifi) noexcept {
    JfJobState& state = *r.state;
    const Face face = faceOf(ifi);
    // A nonzero override skips the search of the printer's own fonts, so even a face the printer
    // has can be embedded.
    if (state.embeddingOverride == 0 && printerHasFace(state, face)) return 0;
    if (font->flFontType & FO_TYPE_DEVICE) return 0;
    const DWORD hash = hashOf(face);
    if (DWORD known = embeddedReference(state, face, hash)) return known;
    DWORD own = 0;
    if (writeFontFile(r, font, own) != 0) return 0;
    // The entry is added only after the record was written whole. A font without a file gets one
    // too, so its empty record is not repeated on the next call.
    if (!addEmbedded(state, face, hash, own)) {
        setStickyError(state, ERROR_OUTOFMEMORY);
        return 0;
    }
    return own;
}

}  // namespace jf
