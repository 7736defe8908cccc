// Preparing a Type 42 font: the face's tables copied out of its file, the
// rebuilt directory of the tables sent, glyf cut into piece strings, and
// every glyph checked, so that nothing can fail once the font is written.
#include <algorithm>
#include <cstring>

#include "access/ps_model_data.h"
#include "download/type42_font.h"

namespace pscore {
namespace {

constexpr DWORD kTagCollection = 0x74746366;  // "ttcf"
constexpr DWORD kSfntVersion = 0x00010000;
// Indexed by Type42Table, so the order must match the enum: copyTables uses one index for the tag,
// the record, the copy and the directory entry.
constexpr DWORD kTags[kType42ReadTables] = {
    0x63767420,  // cvt
    0x6670676D,  // fpgm
    0x68656164,  // head
    0x68686561,  // hhea
    0x686D7478,  // hmtx
    0x6C6F6361,  // loca
    0x6D617870,  // maxp
    0x70726570,  // prep
    0x676C7966,  // glyf
    0x636D6170,  // cmap
    0x706F7374,  // post
};
constexpr DWORD kTagName = 0x6E616D65;
// Tables without which the font cannot be drawn, with their least sizes.
struct Required {
    Type42Table table;
    DWORD size;
};
// A least size of 0 still demands a non-empty table, since copyTables refuses length 0. The others
// cover the fields read later: head up to offset 52, hhea up to 36, maxp up to 6.
constexpr Required kRequired[] = {{kT42Head, 54}, {kT42Hhea, 36}, {kT42Hmtx, 0}, {kT42Loca, 0}, {kT42Maxp, 6}, {kT42Glyf, 0}};

constexpr WORD kPlatformWindows = 3;
constexpr WORD kNameFamily = 1, kNameFull = 4;

// Composite glyph component flags.
constexpr WORD kArgsAreWords = 0x1, kHaveScale = 0x8, kMoreComponents = 0x20, kHaveXyScale = 0x40, kHaveTwoByTwo = 0x80;

DWORD pad4(DWORD n) { return (n + 3) & ~3u; }

// A table directory entry of the offset table at base.
struct TableRecord {
    DWORD tag = 0, checksum = 0, offset = 0, length = 0;
};

// The result and found answer different questions. False means a truncated directory or a table
// reaching outside the file; true with found false means the table is simply absent. The first
// entry with the tag wins, and entries after it are not read.
bool findTable(ByteSpan file, DWORD base, DWORD tag, TableRecord& out, bool& found) {
    found = false;
    WORD count = 0;
    if (!file.be16(base + 4, count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD at = base + 12 + 16 * i;
        TableRecord r;
        if (!file.be32(at, r.tag) || !file.be32(at + 4, r.checksum) || !file.be32(at + 8, r.offset) || !file.be32(at + 12, r.length)) {
            return false;
        }
        if (r.tag != tag) continue;
        if (!file.fits(r.offset, r.length)) return false;
        out = r;
        found = true;
        return true;
    }
    return true;
}

// The name table of the offset table at base has a Windows family or full
// name equal to face.
bool carriesName(ByteSpan file, DWORD base, const WCHAR* face) {
    TableRecord rec;
    bool found = false;
    if (!findTable(file, base, kTagName, rec, found) || !found) return false;
    const ByteSpan name = file.sub(rec.offset, rec.length);
    WORD count = 0, strings = 0;
    if (!name.be16(2, count) || !name.be16(4, strings)) return false;
    DWORD faceUnits = 0;
    while (face[faceUnits]) ++faceUnits;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD at = 6 + 12 * i;
        WORD platform = 0, id = 0, length = 0, offset = 0;
        if (!name.be16(at, platform) || !name.be16(at + 6, id) || !name.be16(at + 8, length) || !name.be16(at + 10, offset)) {
            return false;
        }
        // Lengths are in bytes, two to a UTF-16 unit, so an 11-character face matches only records
        // of 22 bytes. This also keeps the unit loop below inside the text that fits has checked.
        if (platform != kPlatformWindows || (id != kNameFamily && id != kNameFull) || length != faceUnits * 2) continue;
        const DWORD text = DWORD{strings} + offset;
        if (!name.fits(text, length)) continue;
        bool same = true;
        for (DWORD u = 0; u < faceUnits && same; ++u) {
            WORD unit = 0;
            name.be16(text + 2 * u, unit);
            same = unit == static_cast<WORD>(face[u]);
        }
        if (same) return true;
    }
    return false;
}

// The offset table of the face: the file's own, or in a collection the
// first font carrying the face name.
bool faceBase(ByteSpan file, const WCHAR* face, DWORD& base) {
    DWORD tag = 0;
    if (!file.be32(0, tag)) return false;
    base = 0;
    if (tag != kTagCollection) return true;
    // A collection can only be searched by name, so it is refused without a face.
    if (!file.fits(4, 3) || file.data[4] != 0 || file.data[5] != 1 || file.data[6] != 0 || !face) return false;
    DWORD fonts = 0;
    if (!file.be32(8, fonts)) return false;
    for (DWORD i = 0; i < fonts; ++i) {
        DWORD at = 0;
        if (!file.be32(12 + 4 * i, at)) return false;
        // A member font with a damaged directory or name table counts as not matching, and the
        // search goes on to the next one.
        if (carriesName(file, at, face)) {
            base = at;
            return true;
        }
    }
    return false;
}

// Appends to cDirTables and cLoaded, so the state must arrive zeroed and cannot be prepared twice.
bool copyTables(ByteSpan file, DWORD base, PdlType42State& s, TableRecord (&records)[kType42ReadTables]) {
    for (DWORD t = 0; t < kType42ReadTables; ++t) {
        bool found = false;
        if (!findTable(file, base, kTags[t], records[t], found)) return false;
        if (!found) continue;
        // The limit also keeps the directory's offsets within 32 bits: nine tables of 0x800000
        // bytes add up to 0x4800000.
        if (records[t].length > kType42TableMax) return false;
        const BYTE* from = file.data + records[t].offset;
        s.apTable[t].assign(from, from + records[t].length);
        ++s.cLoaded;
        // The sent tables are the enum values up to kT42Glyf, so cmap and post are copied but get
        // no directory entry, and glyf comes last.
        if (t <= kT42Glyf) s.aDirTable[s.cDirTables++] = t;
    }
    // An absent table leaves its record's length at 0, so missing and empty tables are refused by
    // the same test.
    for (const Required& r : kRequired) {
        if (records[r.table].length == 0 || records[r.table].length < r.size) return false;
    }
    return true;
}

void put32(BYTE* at, DWORD v) {
    at[0] = static_cast<BYTE>(v >> 24);
    at[1] = static_cast<BYTE>(v >> 16);
    at[2] = static_cast<BYTE>(v >> 8);
    at[3] = static_cast<BYTE>(v);
}

// The offset table and directory of the sent tables, laid out one after
// the other from the end of the directory, each padded to four bytes.
void buildDirectory(PdlType42State& s, const TableRecord (&records)[kType42ReadTables]) {
    BYTE* d = s.abDirectory;
    put32(d, kSfntVersion);
    // The search fields come from the largest power of two not above the table count. Nine tables
    // give power 8 and selector 3, so range is 8 x 16 = 128 and the shift is 9 x 16 - 128 = 16.
    DWORD power = 1, selector = 0;
    while (power * 2 <= s.cDirTables) {
        power *= 2;
        ++selector;
    }
    const DWORD range = power * 16;
    put32(d + 4, s.cDirTables << 16 | range);
    put32(d + 8, selector << 16 | (s.cDirTables * 16 - range));
    DWORD offset = 12 + 16 * s.cDirTables;
    for (DWORD i = 0; i < s.cDirTables; ++i) {
        const TableRecord& r = records[s.aDirTable[i]];
        BYTE* e = d + 12 + 16 * i;
        put32(e, r.tag);
        put32(e + 4, r.checksum);
        put32(e + 8, offset);
        put32(e + 12, r.length);
        // The entry keeps the true length; only the next offset is rounded up. A table of 5 bytes
        // at 156 puts the next one at 164.
        offset += pad4(r.length);
    }
    s.cbDirectory = 12 + 16 * s.cDirTables;
}

ByteSpan table(const PdlType42State& s, Type42Table t) {
    return ByteSpan{s.apTable[t].data(), static_cast<DWORD>(s.apTable[t].size())};
}

bool readLoca(PdlType42State& s) {
    const ByteSpan head = table(s, kT42Head), maxp = table(s, kT42Maxp), loca = table(s, kT42Loca);
    SHORT format = 0;
    WORD glyphs = 0;
    if (!head.be16s(50, format) || (format != 0 && format != 1) || !maxp.be16(4, glyphs) || glyphs == 0) return false;
    s.fLongLoca = format == 1;
    s.cGlyphs = glyphs;
    const DWORD glyf = static_cast<DWORD>(s.apTable[kT42Glyf].size());
    s.glyphStart.resize(DWORD{glyphs} + 1);
    for (DWORD g = 0; g <= glyphs; ++g) {
        DWORD at = 0;
        WORD half = 0;
        if (s.fLongLoca ? !loca.be32(4 * g, at) : !loca.be16(2 * g, half)) return false;
        // The short format stores half the offset: 0x0100 means byte 512.
        if (!s.fLongLoca) at = DWORD{half} * 2;
        // Offsets must not fall and must stay inside glyf. pdlType42GlyphData subtracts neighbours
        // without a check, and cutPieces runs a binary search over them. Two equal offsets are an
        // empty glyph and are allowed.
        if (at > glyf || (g > 0 && at < s.glyphStart[g - 1])) return false;
        s.glyphStart[g] = at;
    }
    return true;
}

// glyf in pieces of whole glyphs: a piece grows glyph by glyph up to 16384
// bytes, then ends at its last glyph start an even distance from its own
// start; with no such start it grows on, up to the string limit.
bool cutPieces(PdlType42State& s) {
    const DWORD length = static_cast<DWORD>(s.apTable[kT42Glyf].size());
    DWORD start = 0, g = 0, evenCut = 0;
    while (g < s.cGlyphs) {
        const DWORD at = s.glyphStart[g], end = s.glyphStart[g + 1];
        if (at > start && (at - start) % 2 == 0) evenCut = at;
        // Glyph sizes 20000 and 16 show both cases. The first passes the piece size with no even
        // start to cut at, so the piece grows; at the second, evenCut is 20000 and the piece ends
        // there. Each cut moves start forward, so the loop ends.
        if (end - start > kType42PieceSize && evenCut > start) {
            s.pieceLen.push_back(static_cast<WORD>(evenCut - start));
            start = evenCut;
            evenCut = 0;
            // The glyphs from the cut are tried again in the new piece.
            g = static_cast<DWORD>(std::lower_bound(s.glyphStart.begin(), s.glyphStart.begin() + g, start) - s.glyphStart.begin());
            continue;
        }
        // The limit of 0xFFF8 also keeps each length within the WORD that pieceLen stores.
        if (end - start > kType42StringMax) return false;
        ++g;
    }
    // The last piece takes the table's padding and any bytes after the last glyph, so it needs its
    // own limit check. For 16402 bytes cut at 16384, it is 16404 - 16384 = 20.
    const DWORD last = pad4(length) - start;
    if (last > kType42StringMax) return false;
    s.pieceLen.push_back(static_cast<WORD>(last));
    return true;
}

// The component ids of a composite glyph; false when its records run out of its data.
bool componentsOf(ByteSpan data, std::vector<DWORD>& ids) {
    ids.clear();
    DWORD at = 10;
    for (;;) {
        WORD flags = 0, id = 0;
        if (!data.be16(at, flags) || !data.be16(at + 2, id)) return false;
        ids.push_back(id);
        // Flags and id take 4 bytes and the arguments 4 or 2, then an optional scale follows. Word
        // arguments with a single scale make a record of 10 bytes.
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale) at += 2;
        else if (flags & kHaveXyScale) at += 4;
        else if (flags & kHaveTwoByTwo) at += 8;
        if (!data.fits(at, 0)) return false;
        if (!(flags & kMoreComponents)) return true;
    }
}

bool composite(ByteSpan data) {
    SHORT contours = 0;
    return data.be16s(0, contours) && contours < 0;
}

// Every glyph: data of at least its header, components below numGlyphs,
// no cycle, at most 16 levels. depth[g]: 0 unknown, else levels + 1;
// kInProgress while its components are walked.
constexpr BYTE kInProgress = 0xFF;
// Recursive, with depth shared between calls so that a finished glyph is not walked again. A
// composite of a simple glyph gets 2, and a composite of that one gets 3.
bool checkGlyph(const PdlType42State& s, DWORD g, std::vector<BYTE>& depth, DWORD chain) {
    // The in-progress test must come before the next line, because kInProgress is non-zero and a
    // cycle would otherwise pass as a finished glyph. The chain test bounds the recursion itself.
    if (depth[g] == kInProgress || chain > kType42ComponentDepth + 1) return false;
    if (depth[g] != 0) return true;
    ByteSpan data;
    if (!pdlType42GlyphData(s, g, data)) return false;
    if (data.size == 0) {
        depth[g] = 1;
        return true;
    }
    if (data.size < 10) return false;
    if (!composite(data)) {
        depth[g] = 1;
        return true;
    }
    std::vector<DWORD> ids;
    if (!componentsOf(data, ids)) return false;
    depth[g] = kInProgress;
    BYTE levels = 1;
    for (DWORD id : ids) {
        if (id >= s.cGlyphs || !checkGlyph(s, id, depth, chain + 1)) return false;
        if (depth[id] + 1 > levels) levels = static_cast<BYTE>(depth[id] + 1);
    }
    // The chain test alone is not enough: a component finished earlier returns at once, however
    // deep it is. If its depth is already 17, this glyph would reach 18 and is refused here.
    if (levels > kType42ComponentDepth + 1) return false;
    depth[g] = levels;
    return true;
}

bool checkGlyphs(const PdlType42State& s) {
    std::vector<BYTE> depth(s.cGlyphs);
    for (DWORD g = 0; g < s.cGlyphs; ++g) {
        if (!checkGlyph(s, g, depth, 0)) return false;
    }
    return true;
}

// The steps depend on each other: readLoca needs the copied tables, and cutPieces and checkGlyphs
// need its offsets. A failure leaves the state partly filled with fPrepared unset, so the caller
// must discard it.
bool prepare(ByteSpan file, const WCHAR* face, DWORD limitKb, PdlType42State& s) {
    DWORD base = 0, version = 0;
    if (!faceBase(file, face, base) || !file.be32(base, version) || version != kSfntVersion) return false;
    TableRecord records[kType42ReadTables];
    if (!copyTables(file, base, s, records)) return false;
    buildDirectory(s, records);
    WORD upem = 0, metrics = 0;
    if (!table(s, kT42Head).be16(18, upem) || upem == 0) return false;
    s.upem = upem;
    // Each long metric takes 4 bytes, so later advance lookups stay inside hmtx. A count of 0
    // passes here, and pdlType42AdvanceWidth answers it with 0.
    if (!table(s, kT42Hhea).be16(34, metrics) || DWORD{metrics} * 4 > s.apTable[kT42Hmtx].size()) return false;
    if (!s.apTable[kT42Cmap].empty()) {
        if (!pdlBuildType42CodeMap(table(s, kT42Cmap), s.codeMap)) return false;
        s.fCmapReady = true;
    }
    if (!readLoca(s) || !cutPieces(s) || !checkGlyphs(s)) return false;
    if (limitKb > 0 && s.apTable[kT42Glyf].size() > ULONGLONG{limitKb} * 1024) return false;
    // One bit per glyph, rounded up to whole 16-bit units: 16 glyphs take 2 bytes, 17 take 4.
    s.glyphDone.assign((s.cGlyphs + 15) / 16 * 2, 0);
    s.fPrepared = true;
    return true;
}

}  // namespace

bool pdlType42GlyphData(const PdlType42State& s, DWORD gid, ByteSpan& out) noexcept {
    out = ByteSpan{};
    if (gid >= s.cGlyphs || gid + 1 >= s.glyphStart.size()) return false;
    const DWORD at = s.glyphStart[gid], end = s.glyphStart[gid + 1];
    out = table(s, kT42Glyf).sub(at, end - at);
    return end == at || out.data != nullptr;
}

bool pdlType42SendOrder(const PdlType42State& s, DWORD gid, std::vector<DWORD>& order) noexcept {
    order.clear();
    try {
        // An explicit walk, components first; seen keeps each glyph once.
        struct Frame {
            DWORD gid;
            std::vector<DWORD> ids;
            size_t next;
        };
        std::vector<Frame> stack;
        std::vector<bool> seen(s.cGlyphs);
        auto visit = [&](DWORD g) {
            if (g >= s.cGlyphs) return false;
            // A done glyph is skipped together with its components, so a glyph must not be marked
            // done before its components have been sent.
            if (seen[g] || pdlType42Done(s, g)) return true;
            ByteSpan data;
            if (!pdlType42GlyphData(s, g, data)) return false;
            seen[g] = true;
            Frame f{g, {}, 0};
            if (data.size >= 10 && composite(data) && !componentsOf(data, f.ids)) return false;
            if (stack.size() > kType42ComponentDepth) return false;
            stack.push_back(std::move(f));
            return true;
        };
        if (!visit(gid)) return false;
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.ids.size()) {
                // visit may push a frame and move the stack's storage, so top must not be used
                // after this call. The index is advanced before the call for the same reason.
                if (!visit(top.ids[top.next++])) return false;
                continue;
            }
            order.push_back(top.gid);
            stack.pop_back();
        }
        return true;
    } catch (...) {
        order.clear();
        return false;
    }
}

WORD pdlType42AdvanceWidth(const PdlType42State& s, DWORD code) noexcept {
    const DWORD c = code & 0xFF;
    if (c >= s.codeMap.size()) return 0;
    const DWORD gid = s.codeMap[c];
    WORD metrics = 0, width = 0;
    if (!table(s, kT42Hhea).be16(34, metrics) || metrics == 0) return 0;
    // Glyphs past the long metrics share the last advance: with 3 metrics, glyph 10 reads entry 2.
    const DWORD entry = gid < metrics ? gid : metrics - 1u;
    return table(s, kT42Hmtx).be16(4 * entry, width) ? width : 0;
}

bool pdlPrepareType42File(ByteSpan file, const WCHAR* face, DWORD limitKb, PdlType42State& state) noexcept {
    try {
        if (file.data && file.size > 0 && prepare(file, face, limitKb, state)) return true;
    } catch (...) {
    }
    return false;
}

BOOL pdlPrepareType42(PdlPdev* pdev, FONTOBJ* fo, const WCHAR* face, PdlType42State& state) noexcept {
    ULONG size = 0;
    const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(fo, &size));
    // Zero and negative values from the model record both become 0, which means no limit.
    const LONG limit = psModelRecord(pdev->prefix.pHostObject).iWord51;
    return pdlPrepareType42File(ByteSpan{file, size}, face, limit > 0 ? static_cast<DWORD>(limit) : 0, state) ? TRUE : FALSE;
}

PdlType42State* pdlNewType42() noexcept {
    try {
        // The empty braces zero the counters and flags, which copyTables and prepare rely on.
        return new PdlType42State{};
    } catch (...) {
        return nullptr;
    }
}

void pdlFreeType42(PdlType42State* state) noexcept { delete state; }

}  // namespace pscore
