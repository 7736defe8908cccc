/*
 * Answers numbered queries about a print job by reading its live settings and writing the result
 * into a block the caller supplies. hostRenderQuery takes a bare pointer, works out the block's
 * length from the kind and the block's own count field, and passes a bounded span to renderQuery,
 * which picks the handler. The handlers keep no state between calls; they check the length before
 * they write and answer 1 or 0. Separately, hostModelAction writes user paper sizes in points back
 * into the settings, and hostSetQueryValue checks and fills the typed record that the file port
 * query uses.
 */
#include "render_queries.h"

#include "extra_char_table.h"

#include <journal/byte_io.h>
#include <settings/driver_query_blocks.h>
#include <settings/setting_codes.h>
#include <dx/text.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/lmserver.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace rk {
namespace {

constexpr DWORD kFaceHeader = journal::fixedSize<SubstFace>();
constexpr DWORD kSubstListHead = kFaceHeader + 2;  // the face, capacity, count
constexpr DWORD kSubstDetailHead = journal::fixedSize<SubstDetailHead>();
constexpr DWORD kSubstDetailEntry = journal::fixedSize<SubstDetailEntry>();
constexpr DWORD kPageSelectHead = journal::fixedSize<PageSelectHead>();
constexpr DWORD kTypedRecordSize = 12;
constexpr WORD kFilePortKind = 22;
constexpr DWORD kFilePortKey = 256;

// Copies bytes instead of casting the pointer, since a caller's block need not be aligned for T.
// There is no bounds check here: the caller must have checked the block's length first.
template <class T>
void put(std::span<BYTE> b, DWORD at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

// Works in two calls. With a count of 0 in the head it only fills in how many pages are selected;
// with a nonzero count it writes the page numbers after the head. Print orders other than 2 (odd
// pages) and 3 (even pages) are not answered.
LONG pageSelect(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < kPageSelectHead) return 0;
    const LONG order = s.read32(ds::devmodeCode("iPrnOrder"));
    if (order != 2 && order != 3) return 0;
    PageSelectHead head;
    journal::ByteReader in(b);
    journal::readFixed(in, head);
    // For 7 pages, order 2 gives 3 + 1 = 4 and order 3 gives 3. Adding the remainder after the
    // division avoids the wrap that pages + 1 would have at the largest DWORD.
    const DWORD selection = order == 2 ? head.pages / 2 + head.pages % 2 : head.pages / 2;
    journal::ByteWriter out(b);
    if (head.count == 0) {
        head.count = selection;
        journal::writeFixed(out, head);
        return 1;
    }
    // Never more entries than the caller asked for, nor than the block holds.
    const DWORD room = static_cast<DWORD>((b.size() - kPageSelectHead) / kPageSelectEntryBytes);
    // With 7 odd-order pages, a count of 4 and a 12-byte block, room is (12 - 8) / 4 = 1, so only
    // page 1 is written. The count in the head stays as the caller set it.
    const DWORD count = std::min({selection, head.count, room});
    journal::writeFixed(out, head);
    // The writer already stands behind the head, so entries follow it directly: 1, 3, 5 for order
    // 2 and 2, 4, 6 for order 3.
    for (DWORD i = 0; i < count; ++i) out(DWORD{2 * i + (order == 2 ? 1u : 2u)});
    return 1;
}

// Bytes 6 and 7 are never written, so they keep what the caller had there.
LONG booklet(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < 12) return 0;
    static constexpr WORD kSignature[5] = {4, 8, 12, 16, 0};
    const LONG signature = s.read32(ds::devmodeCode("iSignature"));
    put<WORD>(b, 0, static_cast<WORD>(s.read32(ds::devmodeCode("iGutter"))));
    put<WORD>(b, 2, static_cast<WORD>(s.read32(ds::devmodeCode("iCreep"))));
    // The setting is an index into the table, not a page count: 3 gives 16 and 4 gives 0. A value
    // outside 0 to 4 falls back to 8 and never reaches the array.
    put<WORD>(b, 4, signature >= 0 && signature <= 4 ? kSignature[signature] : 8);
    // The inner cast keeps just the low 16 bits before widening, so 0x12345 is stored as 0x2345.
    put<DWORD>(b, 8, static_cast<WORD>(s.read32(ds::devmodeCode("iFillSignature"))));
    return 1;
}

LONG layoutDefaults(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < 32 || s.read32(ds::devmodeCode("iRotationRule")) != 0) return 0;
    const LONG multi = s.read32(ds::devmodeCode("iMultiImage"));
    // Settings 1, 3 and 4 give 2 and 1 in the words at 4 and 6; other values give 1 and 2.
    const bool across = multi == 1 || multi == 3 || multi == 4;
    put<DWORD>(b, 0, 1);
    put<WORD>(b, 4, across ? 2 : 1);
    put<WORD>(b, 6, across ? 1 : 2);
    put<DWORD>(b, 8, 0);
    put<DWORD>(b, 12, 0);
    put<DWORD>(b, 16, 1);
    put<WORD>(b, 20, 1);
    put<WORD>(b, 22, 2);
    put<WORD>(b, 24, 90);
    put<WORD>(b, 26, 90);
    put<DWORD>(b, 28, 1);
    return 1;
}

// An iPrinterIndex outside the table yields an empty span, which the callers treat as no face
// found.
std::span<const FaceListEntry> rowOf(const ds::SettingsView& s) {
    return extraCharFaces(s.read32(ds::devmodeCode("iPrinterIndex")));
}

// Reports the largest number of characters that a single face of this model substitutes, summed
// over that face's entries. A substList capacity of this size is therefore enough for whichever
// face is asked about next.
LONG substCount(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < 4 || s.read32(ds::devmodeCode("fEnableCharSubst")) == 0) return 0;
    std::span<const FaceListEntry> faces = rowOf(s);
    if (faces.empty()) return 0;
    DWORD most = 0;
    for (const FaceListEntry& f : faces) {
        DWORD sum = 0;
        for (DWORD e = 0; e < f.entryCount; ++e) sum += f.entries[e].characterCount;
        most = std::max(most, sum);
    }
    put<DWORD>(b, 0, most);
    return most > 0 ? 1 : 0;
}

// The wildcard works one way: -1 in the table accepts whatever was asked, but an asked -1 matches
// only a table value of -1.
bool attributeMatches(LONG table, LONG asked) { return table == -1 || table == asked; }

// The face the block names: exact name (at most 32 units), A and B, character set.
const FaceListEntry* findFace(const ds::SettingsView& s, std::span<const BYTE> b) {
    SubstFace asked;
    journal::ByteReader in(b);
    journal::readFixed(in, asked);
    for (const FaceListEntry& f : rowOf(s)) {
        bool same = true;
        for (std::size_t i = 0; i < kSubstFaceChars && same; ++i) {
            // The terminator is compared before the loop stops, so "Arial" does not match a longer
            // name that starts with it. Case counts, and units behind the asked terminator are
            // ignored.
            same = f.face.name[i] == asked.name[i];
            if (asked.name[i] == 0) break;
        }
        if (same && attributeMatches(f.face.attributeA, asked.weight) &&
            attributeMatches(f.face.attributeB, asked.italic) && f.face.charSet == asked.charSet)
            return &f;
    }
    return nullptr;
}

// The byte after the face holds the caller's capacity and the one after that receives the count.
// The characters of all the face's entries are written as one run of WORDs.
LONG substList(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < kSubstListHead) return 0;
    const DWORD capacity = b[kFaceHeader];
    if (b.size() < kSubstListHead + 2 * capacity) return 0;
    const FaceListEntry* face = findFace(s, b);
    if (face == nullptr) return 0;
    DWORD total = 0;
    // total keeps counting past the capacity while the writes stop there, which is how a list that
    // does not fit is noticed below.
    for (DWORD e = 0; e < face->entryCount; ++e)
        for (DWORD c = 0; c < face->entries[e].characterCount; ++c, ++total)
            if (total < capacity) put<WORD>(b, kSubstListHead + 2 * total, face->entries[e].characters[c]);
    if (total > capacity) return 0;
    // The capacity came from one byte and total is no larger, so the cast loses nothing.
    b[kFaceHeader + 1] = static_cast<BYTE>(total);
    return 1;
}

// The caller must have checked that a whole entry fits at this offset. The substitute's attributeA
// and attributeB go out as weight and italic, the same pairing findFace uses for the asked face.
void putDetail(std::span<BYTE> b, DWORD at, WORD character, WORD code, const FaceRecord& sub) {
    SubstDetailEntry entry{character, code, {}, sub.pitchAndFamily, sub.flag};
    std::copy(std::begin(sub.name), std::end(sub.name), entry.face.name);
    entry.face.weight = sub.attributeA;
    entry.face.italic = sub.attributeB;
    entry.face.charSet = sub.charSet;
    journal::ByteWriter out(b.subspan(at, kSubstDetailEntry));
    journal::writeFixed(out, entry);
}

// Unlike substList, this needs the exact count: with three characters, a count of 2 or 4 answers
// 0. Entries are 82 bytes behind a 77-byte head, so the third starts at 77 + 2 * 82 = 241.
LONG substDetail(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < kSubstDetailHead) return 0;
    const DWORD count = b[kFaceHeader];
    if (b.size() < kSubstDetailHead + kSubstDetailEntry * count) return 0;
    const FaceListEntry* face = findFace(s, b);
    if (face == nullptr) return 0;
    DWORD total = 0;
    for (DWORD e = 0; e < face->entryCount; ++e) {
        const SubstEntry& entry = face->entries[e];
        // An entry may have fewer codes than characters; the characters without a code get 0.
        for (DWORD c = 0; c < entry.characterCount; ++c, ++total)
            if (total < count)
                putDetail(b, kSubstDetailHead + kSubstDetailEntry * total, entry.characters[c],
                          c < entry.codeCount ? entry.codes[c] : 0, *entry.substitute);
    }
    return total == count ? 1 : 0;
}

bool isFilePort(LPCWSTR name) {
    return name != nullptr && (dx::equalsNoCase(dx::wideView(name), u"FILE") || dx::equalsNoCase(dx::wideView(name), u"FILE:"));
}

// 1 when the printer's server has a file port (or anything about it cannot
// be told), 0 when it has none.
DWORD serverPortsValue(HANDLE printer) {
    DWORD needed = 0;
    // Called without a buffer just to learn the size; its return value says nothing useful here,
    // so needed is tested instead.
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed == 0) return 1;
    std::vector<BYTE> info(needed, 0);
    if (!GetPrinterW(printer, 4, info.data(), needed, &needed)) return 1;
    PRINTER_INFO_4W p4{};
    // pServerName points into info, so that vector has to stay alive until the last EnumPortsW
    // call.
    std::memcpy(&p4, info.data(), sizeof p4);
    DWORD size = 0, returned = 0;
    EnumPortsW(p4.pServerName, 1, nullptr, 0, &size, &returned);
    if (size == 0) return 1;
    std::vector<BYTE> ports(size, 0);
    if (!EnumPortsW(p4.pServerName, 1, ports.data(), size, &size, &returned) || returned == 0) return 1;
    // Limits the loop to the records the buffer can hold, whatever number the spooler reported.
    returned = std::min<DWORD>(returned, size / sizeof(PORT_INFO_1W));
    for (DWORD i = 0; i < returned; ++i) {
        PORT_INFO_1W port{};
        std::memcpy(&port, ports.data() + i * sizeof port, sizeof port);
        if (isFilePort(port.pName)) return 0;
    }
    return 1;
}

DWORD filePortValue(const ds::SettingsView& s) {
    LPBYTE buffer = nullptr;
    if (NetServerGetInfo(nullptr, 101, &buffer) != 0 || buffer == nullptr) return 1;
    SERVER_INFO_101 info{};
    // The structure is copied before its buffer is freed. Its string pointers dangle afterwards,
    // so only the numeric type may be used from here on.
    std::memcpy(&info, buffer, sizeof info);
    NetApiBufferFree(buffer);
    if ((info.sv101_type & (0x1cu | 0x88000u)) == 0) return 0;
    if (info.sv101_type & 0x1000000u) return 1;
    // The handle is kept in a 32-bit setting. Going through DWORD and ULONG_PTR widens it with
    // zeros instead of copying its sign bit upwards.
    const DWORD handle = static_cast<DWORD>(s.read32(ds::systemCode("hPrinter")));
    if (handle == 0) return 1;
    return serverPortsValue(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle)));
}

// The caller fills in the record's size and kind beforehand; hostSetQueryValue stores the value
// only if they are 12 and 22.
LONG filePort(const ds::SettingsView& s, std::span<BYTE> b) {
    if (b.size() < kTypedRecordSize) return 0;
    const DWORD value = filePortValue(s);
    hostSetQueryValue(b.data(), kFilePortKey, sizeof value, &value);
    return 1;
}

// The length a block of `kind` has by its own fields (in-process callers).
std::size_t contractSize(LONG kind, const BYTE* block) {
    switch (kind) {
    case kQueryFixed3: case kQueryBooklet: case kQueryFilePort: return 12;
    case kQueryFixed6: case kQuerySubstCount: return 4;
    case kQueryLayoutDefaults: return 32;
    case kQueryPageSelect: {
        PageSelectHead head;
        journal::ByteReader in(std::span<const BYTE>(block, kPageSelectHead));
        journal::readFixed(in, head);
        return kPageSelectHead + kPageSelectEntryBytes * head.count;
    }
    case kQuerySubstList: return kSubstListHead + std::size_t{2} * block[kFaceHeader];
    case kQuerySubstDetail: return kSubstDetailHead + std::size_t{kSubstDetailEntry} * block[kFaceHeader];
    default: return 0;
    }
}

}  // namespace

LONG renderQuery(const ds::HostObject* host, void*, BYTE* settings, LONG kind, std::span<BYTE> block) noexcept {
    if (host == nullptr) return 0;
    const ds::SettingsView s = ds::hostView(*host, settings);
    // The function is noexcept, so an exception leaving it would end the process; a failed vector
    // allocation, for example, becomes answer 0 here.
    try {
        switch (kind) {
        case kQueryFixed3:
            if (block.size() < 12) return 0;
            put<DWORD>(block, 4, 2);
            put<DWORD>(block, 8, 2);
            return 1;
        case kQueryFixed5: return 1;
        case kQueryFixed6:
            if (block.size() < 4) return 0;
            put<DWORD>(block, 0, 1);
            return 1;
        case kQueryBooklet: return booklet(s, block);
        case kQueryPageSelect: return pageSelect(s, block);
        case kQueryLayoutDefaults: return layoutDefaults(s, block);
        case kQuerySubstCount: return substCount(s, block);
        case kQuerySubstList: return substList(s, block);
        case kQuerySubstDetail: return substDetail(s, block);
        case kQueryFilePort: return filePort(s, block);
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

}  // namespace rk

extern "C" LONG hostRenderQuery(ds::HostObject* host, void* pdev, BYTE* settings, LONG, LONG kind,
                                void* block) noexcept {
    // kQueryFixed5 writes nothing, which is why it alone can be answered without a block.
    if (block == nullptr) return kind == rk::kQueryFixed5 ? rk::renderQuery(host, pdev, settings, kind, {}) : 0;
    auto* bytes = static_cast<BYTE*>(block);
    // The variable kinds' counts sit in their first 78 bytes; smaller kinds are fixed.
    const std::size_t size = rk::contractSize(kind, bytes);
    return rk::renderQuery(host, pdev, settings, kind, std::span<BYTE>(bytes, size));
}

extern "C" void hostModelAction(const ds::HostObject* host, void*, BYTE* settings, DWORD code, DWORD flag,
                                LONG) noexcept {
    // Acts only for models of class 4; other calls leave the settings as they are.
    if (host == nullptr || settings == nullptr || code != 1000 || flag != 0 || host->iModelClass != 4) return;
    DEVMODEW dm{};
    std::memcpy(&dm, settings, sizeof dm);
    const ds::SettingsView s = ds::hostView(*host, settings);
    if (dm.dmPaperSize == DMPAPER_USER) {
        // dmPaperWidth is in tenths of a millimetre, 254 to the inch, and 127 rounds to the
        // nearest point: (2100 * 72 + 127) / 254 = 595. LONG keeps the product from overflowing a
        // 16-bit int type.
        s.write32(ds::systemCode("iPSPaperWidth"), (LONG{dm.dmPaperWidth} * 72 + 127) / 254);
        s.write32(ds::systemCode("iPSPaperLength"), (LONG{dm.dmPaperLength} * 72 + 127) / 254);
        return;
    }
    // A user-defined paper of the printer: its portrait size in points.
    ds::SizeBlock block{};
    ds::UserPaperBlockQuery query{settings, &block};
    auto* queried = const_cast<ds::HostObject*>(host);
    const LONG unitsPerInch = host->pModelRecord ? host->pModelRecord->iUnitsPerInch : 0;
    // A unit count of 0 has to be refused because it is the divisor below. If the driver query
    // does not answer 1, the stored sizes stay unchanged.
    if (unitsPerInch <= 0 || !host->pfnDriverQuery ||
        host->pfnDriverQuery(queried, nullptr, settings, ds::kQueryUserPaperBlock, &query, 0) != 1)
        return;
    // The query answers in the job's orientation, so a landscape size is turned back. At 300 units
    // per inch, 2700 x 1800 becomes 1800 x 2700, that is 432 x 648 points.
    if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(block.paperWidth, block.paperHeight);
    s.write32(ds::systemCode("iPSPaperWidth"), (block.paperWidth * 72 + unitsPerInch / 2) / unitsPerInch);
    s.write32(ds::systemCode("iPSPaperLength"), (block.paperHeight * 72 + unitsPerInch / 2) / unitsPerInch);
}

extern "C" LONG hostBlitHook(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                             void*) noexcept {
    return 0;
}

// Each key accepts one record kind and one value size; any mismatch returns 0 with the record
// untouched. The record must be readable for its 12 bytes.
extern "C" BOOL hostSetQueryValue(BYTE* record, DWORD key, DWORD valueSize, const void* value) noexcept {
    if (record == nullptr) return 0;
    DWORD size = 0;
    WORD kind = 0;
    std::memcpy(&size, record, sizeof size);
    std::memcpy(&kind, record + 4, sizeof kind);
    if (size != rk::kTypedRecordSize) return 0;
    switch (key) {
    case rk::kFilePortKey:
        if (kind != rk::kFilePortKind || valueSize != 4 || value == nullptr) return 0;
        std::memcpy(record + 8, value, 4);
        return 1;
    case 768:
        if (kind != 23 || valueSize != 2 || value == nullptr) return 0;
        // Only bytes 8 and 9 change; the upper half of the value field keeps its old content.
        std::memcpy(record + 8, value, 2);
        return 1;
    case 1024:
        if (kind != 24 || valueSize != 4 || value == nullptr) return 0;
        std::memcpy(record + 8, value, 4);
        return 1;
    default: return 0;
    }
}
