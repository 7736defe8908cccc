// The code map of a Type 42 font: codes to glyph ids from the font's first
// Windows cmap, which must be its Unicode one.
#include "download/type42_font.h"
#include <win/strings.h>

namespace pscore {
namespace {

constexpr WORD kPlatformWindows = 3;
constexpr WORD kEncodingUnicode = 1;
constexpr DWORD kFormat0Size = 262;

constexpr UINT kAnsiCodePage = 1252;
// Codes of 0x80-0x9F that give no glyph: those the code page leaves
// undefined, and the euro sign, Z and z with caron, which fonts made for
// its older form lack.
constexpr BYTE kNoGlyph[] = {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};

// The Unicode character a code is looked up as; 0 for none.
DWORD lookupCode(DWORD code) {
    if (code == 0x7F) return 0;
    if (code < 0x80 || code > 0x9F) return code;
    for (BYTE none : kNoGlyph) {
        if (code == none) return 0;
    }
    const char byte = static_cast<char>(code);
    WCHAR wide = 0;
    return MultiByteToWideChar(kAnsiCodePage, 0, &byte, 1, &wide, 1) == 1 ? wide : 0;
}

bool format0(ByteSpan sub, std::vector<WORD>& map) {
    if (!sub.fits(0, kFormat0Size)) return false;
    map.assign(256, 0);
    for (DWORD c = 0; c < 256; ++c) map[c] = sub.data[6 + c];
    return true;
}

bool format6(ByteSpan sub, std::vector<WORD>& map) {
    WORD first = 0, count = 0;
    if (!sub.be16(6, first) || !sub.be16(8, count) || !sub.fits(10, DWORD{count} * 2)) return false;
    map.assign(DWORD{first} + count, 0);
    for (DWORD i = 0; i < count; ++i) sub.be16(10 + 2 * i, map[first + i]);
    return true;
}

// Format 4's segments, each read checked.
struct Segments {
    ByteSpan sub;
    DWORD count;
    DWORD ends, starts, deltas, ranges;  // array offsets

    bool end(DWORD i, WORD& v) const { return sub.be16(ends + 2 * i, v); }
    bool start(DWORD i, WORD& v) const { return sub.be16(starts + 2 * i, v); }

    // The glyph of code c in segment i, which covers it.
    bool glyph(DWORD i, DWORD c, WORD start, WORD& out) const {
        WORD delta = 0, range = 0;
        if (!sub.be16(deltas + 2 * i, delta) || !sub.be16(ranges + 2 * i, range)) return false;
        if (range == 0) {
            out = static_cast<WORD>(c + delta);
            return true;
        }
        const ULONGLONG at = ULONGLONG{ranges} + 2 * i + range + 2 * (ULONGLONG{c} - start);
        WORD g = 0;
        if (at > 0xFFFFFFFFull || !sub.be16(static_cast<DWORD>(at), g)) return false;
        out = g ? static_cast<WORD>(g + delta) : 0;
        return true;
    }

    // The standard lookup: the first segment ending at or above c.
    bool lookup(DWORD c, WORD& out) const {
        out = 0;
        DWORD low = 0, high = count;
        while (low < high) {
            const DWORD mid = (low + high) / 2;
            WORD e = 0;
            if (!end(mid, e)) return false;
            if (e < c) low = mid + 1; else high = mid;
        }
        WORD s = 0;
        if (low == count) return true;
        if (!start(low, s)) return false;
        return s > c || glyph(low, c, s, out);
    }
};

bool format4(ByteSpan sub, std::vector<WORD>& map) {
    WORD twice = 0;
    if (!sub.be16(6, twice) || twice == 0 || twice % 2) return false;
    Segments seg{sub, DWORD{twice} / 2u, 14, 16u + twice, 16u + 2u * twice, 16u + 3u * twice};
    if (!sub.fits(14, 8u * seg.count + 2)) return false;
    // Ends ascend, as the lookup needs; the map reaches the largest end below 0xFFFF.
    DWORD top = 0;
    WORD lastStart = 0, previous = 0;
    for (DWORD i = 0; i < seg.count; ++i) {
        WORD e = 0;
        seg.end(i, e);
        seg.start(i, lastStart);
        if (i > 0 && e <= previous) return false;
        previous = e;
        if (e < 0xFFFF) top = DWORD{e} + 1;
    }
    if (lastStart != 0xFFFF) top = 0xFFFF;
    map.assign(top, 0);
    // Each code in the one segment the lookup would find for it.
    DWORD from = 0;
    for (DWORD i = 0; i < seg.count && from < top; ++i) {
        WORD s = 0, e = 0;
        seg.start(i, s);
        seg.end(i, e);
        const DWORD last = e < top ? e : top - 1;
        for (DWORD c = s > from ? s : from; c <= last; ++c) {
            if (c >= 0x7F && c <= 0x9F) continue;
            if (!seg.glyph(i, c, s, map[c])) return false;
        }
        from = DWORD{e} + 1;
    }
    for (DWORD c = 0x7F; c <= 0x9F && c < top; ++c) {
        const DWORD u = lookupCode(c);
        if (u && !seg.lookup(u, map[c])) return false;
    }
    return true;
}

}  // namespace

bool pdlBuildType42CodeMap(ByteSpan cmap, std::vector<WORD>& map) noexcept {
    map.clear();
    WORD records = 0;
    if (!cmap.be16(2, records)) return false;
    try {
        for (DWORD i = 0; i < records; ++i) {
            WORD platform = 0, encoding = 0;
            DWORD offset = 0;
            if (!cmap.be16(4 + 8 * i, platform) || !cmap.be16(6 + 8 * i, encoding) || !cmap.be32(8 + 8 * i, offset)) return false;
            if (platform != kPlatformWindows) continue;
            if (encoding != kEncodingUnicode) return false;
            const ByteSpan sub = cmap.sub(offset, cmap.size >= offset ? cmap.size - offset : 0);
            WORD format = 0;
            if (!sub.be16(0, format)) return false;
            switch (format) {
                case 0: return format0(sub, map);
                case 4: return format4(sub, map);
                case 6: return format6(sub, map);
                default: return true;  // no map; the font is still usable
            }
        }
    } catch (...) {
        map.clear();
    }
    return false;
}

}  // namespace pscore
