// TrueType-to-device font matching and substitution.
#include "fontqueries/font_matching.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/device_font_record.h"
#include "fonts/font_names.h"
#include "fonts/font_state.h"
#include "gstate/graphics_state.h"
#include "fonts/subst_table.h"
#include <finishing/private_heap.h>
#include "lifecycle/host_calls.h"
#include <win/gdi_text.h>
#include <win/strings.h>

namespace pscore {
namespace {

// The answer is a bit mask of the printer font models that may take part in matching.
constexpr LONG kDriverQueryDeviceFontMask = 25;
constexpr LONG kDriverQueryDeviceFontScore = 41;
// Compared with a record's 1-based model number, not used as a mask: model 4 is kept for
// double-byte fonts.
constexpr DWORD kDoubleByteModelBit = 4;
constexpr UINT kPrinterCodePage = 1252;

// The characters code page 1252 has at 0x80-0x9F, sorted.
constexpr WCHAR kCodePageExtras[32] = {
    0x80,   0x81,   0x8D,   0x8E,   0x8F,   0x90,   0x9D,   0x9E,   0x152,  0x153,  0x160,
    0x161,  0x178,  0x192,  0x2C6,  0x2DC,  0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C,
    0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x2122,
};

// Outside 0x80-0x9F the first 256 characters equal their code page bytes and need no lookup. The
// rest go through a binary search, so the table must stay sorted: U+2022 is found, U+0100 is not.
bool fitsCodePage(WCHAR c) {
    if (c < 0x100 && (c < 0x80 || c > 0x9F)) return true;
    return std::binary_search(std::begin(kCodePageExtras), std::end(kCodePageExtras), c);
}

using Name = char[kMaxPsFontName + 1];

// A substitute's name becomes the text's current font name, its safe form
// made again when it is next written. Answers the device font.
DWORD becomeCurrentFont(PdlPdev* pdev, const Name& name, DWORD index) {
    // A failed lookup must not disturb the current font name, so index 0 leaves the text state as
    // it was.
    if (index == 0 || !pdev->pGraphicsState) return index;
    PdlTextState& text = pdev->pGraphicsState->cache.text;
    pdlCopyFontName(text.szFontName, name);
    // Emptied because it was derived from the previous name.
    text.szFontPsName[0] = 0;
    return index;
}

// Folds ASCII letters alone, independent of the locale. The last comparison fails when one name is
// a prefix of the other, since just one of them has then reached its end.
bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Works on copies because normalising edits the buffer in place.
bool sameNormalized(const char* a, const char* b) {
    Name x, y;
    pdlCopyFontName(x, a);
    pdlCopyFontName(y, b);
    pdlNormalizeFontName(x);
    pdlNormalizeFontName(y);
    return sameIgnoringCase(x, y);
}

// A font's family names in the ANSI code page: the first, and with
// FM_INFO_FAMILY_EQUIV the rest of its list (names, each ended by a NUL,
// the list by an empty one).
std::vector<std::string> familyNames(const IFIMETRICS* ifi) {
    std::vector<std::string> names;
    // The offset comes from the font's own metrics; one outside the structure gives an empty list,
    // which familyScore treats as no match.
    if (ifi->dpwszFamilyName <= 0 || static_cast<ULONG>(ifi->dpwszFamilyName) >= ifi->cjThis) return names;
    PTRDIFF at = ifi->dpwszFamilyName;
    do {
        Name name;
        pdlIfiAnsiName(ifi, at, name);
        if (!name[0]) break;
        names.emplace_back(name);
        const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + at);
        // The count stops at the end of the structure even if the last name has no terminator.
        PTRDIFF units = 0;
        while (static_cast<ULONG>(at + (units + 1) * 2) <= ifi->cjThis && text[units]) ++units;
        // Offsets are in bytes: a five-letter name moves on by 12, terminator included.
        at += (units + 1) * 2;
    } while ((ifi->flInfo & FM_INFO_FAMILY_EQUIV) && static_cast<ULONG>(at) + 2 <= ifi->cjThis);
    return names;
}

// What the passes compare of either font.
struct MatchFacts {
    Name name;  // PostScript name (device) or face name (TrueType)
    std::vector<std::string> families;
    BYTE charset;
    BYTE pitch;   // DEFAULT_PITCH, FIXED_PITCH or VARIABLE_PITCH
    BYTE family;  // the FF_ nibble
    LONG italicAngle;
    LONG weight;
};

MatchFacts trueTypeFacts(const IFIMETRICS* ifi) {
    MatchFacts f{};
    pdlIfiAnsiName(ifi, ifi->dpwszFaceName, f.name);
    f.families = familyNames(ifi);
    f.charset = ifi->jWinCharSet;
    // The low two bits hold the pitch and the high nibble the family, so each is masked out to be
    // compared separately.
    f.pitch = ifi->jWinPitchAndFamily & 0x03;
    f.family = ifi->jWinPitchAndFamily & 0xF0;
    f.italicAngle = ifi->lItalicAngle;
    f.weight = ifi->usWinWeight;
    return f;
}

// Starts from the same metrics as a TrueType font, then replaces two facts. The name becomes the
// PostScript name, and the pitch comes from the record's flag, so a device font never has
// DEFAULT_PITCH.
MatchFacts deviceFacts(const BYTE* record) {
    const IFIMETRICS* ifi = pdlRecordIfi(record);
    MatchFacts f = trueTypeFacts(ifi);
    pdlCopyFontName(f.name, pdlRecordPsName(record));
    f.pitch = (pdlRecordField(record, kRecordFlagsField) & kDeviceFontFixedPitch) ? FIXED_PITCH : VARIABLE_PITCH;
    return f;
}

// 1 means no match throughout the passes: runPasses lets a pass decide only from 2 upwards.
LONG nameScore(const MatchFacts& device, const MatchFacts& font) { return sameNormalized(device.name, font.name) ? 2 : 1; }

// 4 for equal first names, 3 or 2 when any names in the two lists agree, 1 otherwise. A device
// font listing Helvetica and Arial against a font listing Arial matches through the second name,
// so it scores below one whose first name is Arial.
LONG familyScore(const MatchFacts& device, const MatchFacts& font) {
    if (device.families.empty() || font.families.empty()) return 1;
    if (sameIgnoringCase(device.families[0].c_str(), font.families[0].c_str())) return 4;
    bool any = false;
    for (const std::string& d : device.families) {
        for (const std::string& t : font.families) any = any || sameIgnoringCase(d.c_str(), t.c_str());
    }
    // Comes before the normalised comparison, so first names that agree only after normalising do
    // not count without an exact match in the lists.
    if (!any) return 1;
    return sameNormalized(device.families[0].c_str(), font.families[0].c_str()) ? 3 : 2;
}

// The charset outweighs the rest: a wrong charset with the right pitch and family gives 1 + 8 + 4
// = 13, less than 17 for the charset alone. A font of default charset accepts device charsets 0
// and 1.
LONG styleScore(const MatchFacts& device, const MatchFacts& font) {
    const bool charset = device.charset == font.charset || (font.charset == DEFAULT_CHARSET && device.charset <= 1);
    LONG score = charset ? 17 : 1;
    if (font.pitch == DEFAULT_PITCH || font.pitch == device.pitch) score += 8;
    if (font.family == device.family || font.family == FF_DONTCARE) score += 4;
    return score;
}

// Starts at 36 and loses a point for each 10 units of angle and each 100 of weight. Weight 700
// against 400 at equal angles gives 33. The differences are taken in 64 bits because two extreme
// LONGs could overflow, and the floor keeps the result within LONG.
LONG slantScore(const MatchFacts& device, const MatchFacts& font) {
    const LONGLONG angle = std::llabs(static_cast<LONGLONG>(device.italicAngle) - font.italicAngle) / 10;
    const LONGLONG weight = std::llabs(static_cast<LONGLONG>(device.weight) - font.weight) / 100;
    const LONGLONG score = 36 - angle - weight;
    return static_cast<LONG>(std::max<LONGLONG>(score, -0x40000000));
}

using Pass = LONG (*)(const MatchFacts& device, const MatchFacts& font);
// The order is the priority: a candidate dropped by an earlier pass cannot return through a better
// later score.
constexpr Pass kPasses[] = {nameScore, familyScore, styleScore, slantScore};

struct Candidate {
    DWORD index;  // 1-based
    MatchFacts facts;
    LONG score;
};

// The four passes over the candidates; the winner's index, or 0. Without a
// unique winner, tied is set and the candidates still in are left: those
// that reached the last pass's best score, or all when it was below 2.
DWORD runPasses(std::vector<Candidate>& candidates, const MatchFacts& font, bool& tied) {
    LONG best = 0;
    for (Pass pass : kPasses) {
        // Below any score a pass can return, so the first candidate sets the best even when
        // slantScore is negative.
        best = std::numeric_limits<LONG>::min();
        DWORD reached = 0;
        for (Candidate& c : candidates) {
            c.score = pass(c.facts, font);
            if (c.score > best) {
                best = c.score;
                reached = 0;
            }
            if (c.score == best) ++reached;
        }
        // With name scores 1 and 1 nobody is dropped; if the family pass then gives 4 and 1, the
        // second candidate goes and the first wins. A lone candidate matching neither name nor
        // family can still win on style or slant.
        if (best < 2) {
            // No pass winner: every candidate stays for the next pass.
            for (Candidate& c : candidates) c.score = c.score > 0 ? 0 : c.score;
            continue;
        }
        std::erase_if(candidates, [best](const Candidate& c) { return c.score != best; });
        if (reached == 1) break;
    }
    // best is that of the last pass run, so a final score below 2 counts as tied even with a
    // single candidate left.
    tied = best < 2 || candidates.size() > 1;
    // Erasing keeps the order, so on a tie this is the lowest-numbered survivor, which stands
    // unless the host chooses another.
    return best < 2 ? 0 : candidates.front().index;
}

// The host's pass over tied candidates: the first that reached its best
// score, or 0 when no score reached 2.
DWORD hostPass(PdlPdev* pdev, FONTOBJ* font, const std::vector<Candidate>& candidates) {
    // Starting at 1 with a strict comparison makes 2 the least score that counts and lets the
    // earlier candidate keep an equal one.
    LONG best = 1;
    DWORD result = 0;
    for (const Candidate& c : candidates) {
        const BYTE* record = pdlDeviceFont(pdev, c.index);
        DeviceFontScoreQuery query{font, c.index, pdlRecordIfi(record), pdlRecordPsName(record), 1};
        // A query the host does not answer scores 1, like no match.
        const LONG score = driverQuery(pdev, kDriverQueryDeviceFontScore, &query) == 1 ? query.lScore : 1;
        if (score > best) {
            best = score;
            result = c.index;
        }
    }
    return best >= 2 ? result : 0;
}

DWORD deviceFontMask(PdlPdev* pdev) {
    DWORD mask = 0;
    // Without an answer from the host every model is allowed.
    return driverQuery(pdev, kDriverQueryDeviceFontMask, &mask) == 1 ? mask : 0xFFFFFFFF;
}

// The return value tells a miss from a remembered "no match", whose result is 0. An iUniq of 0
// identifies no font and is not looked up.
bool cached(const PdlFontState& fonts, DWORD uniq, DWORD& result) {
    if (uniq == 0) return false;
    for (const DeviceFontMatch& m : fonts.matchCache) {
        if (m.iUniq == uniq) {
            result = m.iResult;
            return true;
        }
    }
    return false;
}

void remember(PdlFontState& fonts, DWORD uniq, DWORD result) {
    if (uniq == 0) return;
    // A ring: once the cache is full, the oldest entry is overwritten. The caller stores only
    // after a miss, so a font is not entered twice.
    fonts.matchCache[fonts.iNextMatch] = DeviceFontMatch{uniq, result};
    fonts.iNextMatch = (fonts.iNextMatch + 1) % kMatchCacheSize;
}

// Each step doubles the hash and mixes in the sign-extended character, wrapping at 32 bits: "AB"
// gives 65, then 130 ^ 66 = 192. Index and lookup must use this same function.
DWORD nameHash(const char* name) {
    DWORD h = 0;
    for (const char* p = name; *p; ++p) h = (h * 2) ^ static_cast<DWORD>(static_cast<LONG>(static_cast<signed char>(*p)));
    return h;
}

// Built on first use and then kept. Entry i describes ppDeviceFonts[i], so the font array must not
// change while the index stands. It is published only when completely filled.
bool buildNameIndex(PdlFontState& fonts) {
    if (fonts.pNameIndex) return true;
    if (fonts.cDeviceFonts == 0) return false;
    auto* index = static_cast<DeviceFontNameKey*>(jfHeapAlloc(sizeof(DeviceFontNameKey) * fonts.cDeviceFonts));
    if (!index) return false;
    for (DWORD i = 0; i < fonts.cDeviceFonts; ++i) {
        const char* name = pdlRecordPsName(fonts.ppDeviceFonts[i]);
        index[i] = DeviceFontNameKey{static_cast<DWORD>(std::strlen(name)), nameHash(name)};
    }
    fonts.pNameIndex = index;
    return true;
}

}  // namespace

BOOL pdlTextFitsCodePage(STROBJ* text) noexcept {
    if (!text) return TRUE;
    const DWORD codePage = STROBJ_dwGetCodePage(text);
    // A code page reported for the string settles the question; the characters are examined only
    // when there is none.
    if (codePage != 0) return codePage == kPrinterCodePage;
    if (!text->pwszOrg) return TRUE;
    for (ULONG i = 0; i < text->cGlyphs; ++i) {
        if (!fitsCodePage(text->pwszOrg[i])) return FALSE;
    }
    return TRUE;
}

// Tries the cache, filters the device fonts, runs the scoring passes and lets the host settle a
// tie. The result is a 1-based device font, or 0 when the font has no match.
DWORD pdlMatchDeviceFont(PdlPdev* pdev, FONTOBJ* font) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !font) return 0;
    DWORD result = 0;
    if (cached(*fonts, font->iUniq, result)) return result;
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) return 0;
    // The vectors and strings may throw, and an exception leaving this noexcept function would end
    // the process.
    try {
        const DWORD mask = deviceFontMask(pdev);
        const bool doubleByte = (font->flFontType & FO_DBCS_FONT) != 0;
        std::vector<Candidate> candidates;
        for (DWORD i = 0; i < fonts->cDeviceFonts; ++i) {
            const DWORD bit = pdlRecordField(fonts->ppDeviceFonts[i], kRecordModelBitField);
            // Model numbers run from 1 to 32, model 3 testing mask bit 2. The range check also
            // keeps the shift below the width of the mask.
            if (bit == 0 || bit > 32 || !((mask >> (bit - 1)) & 1u)) continue;
            // Works both ways: a double-byte font sees just model 4, and other fonts never see it.
            if ((bit == kDoubleByteModelBit) != doubleByte) continue;
            candidates.push_back(Candidate{i + 1, deviceFacts(fonts->ppDeviceFonts[i]), 0});
        }
        bool tied = false;
        if (!candidates.empty()) result = runPasses(candidates, trueTypeFacts(ifi), tied);
        // The host is asked on a tie or when no pass found a winner. If it has no preference, the
        // result of the passes stays.
        if (tied && pdev->fDriverQuery41 == 1) {
            if (const DWORD chosen = hostPass(pdev, font, candidates)) result = chosen;
        }
    } catch (...) {
        // Returns without remembering, so a later call for the same font tries again.
        return 0;  // out of memory: the font is downloaded
    }
    // A 0 is remembered too, which spares the passes for a font already known to have no match.
    remember(*fonts, font->iUniq, result);
    return result;
}

DWORD pdlFindDeviceFontByName(PdlPdev* pdev, const char* name) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !name || !buildNameIndex(*fonts)) return 0;
    const DWORD length = static_cast<DWORD>(std::strlen(name)), hash = nameHash(name);
    for (DWORD i = 0; i < fonts->cDeviceFonts; ++i) {
        const DeviceFontNameKey& key = fonts->pNameIndex[i];
        // Length and hash rule out most names cheaply; the full comparison is still needed because
        // different names can share both. It is case-sensitive, and the first of duplicate names
        // wins.
        if (key.cbName == length && key.dwHash == hash && std::strcmp(pdlRecordPsName(fonts->ppDeviceFonts[i]), name) == 0) {
            return i + 1;
        }
    }
    return 0;
}

DWORD pdlSubstituteDeviceFont(PdlPdev* pdev, FONTOBJ* font, BOOL* nameMatched, BOOL codePageFailed) noexcept {
    if (codePageFailed || !pdev || !pdev->pFontState || !font) return 0;
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) return 0;
    Name face;
    pdlIfiAnsiName(ifi, ifi->dpwszFaceName, face);
    // The font's own face name goes first, so the substitution table cannot redirect a font the
    // printer has by that name. nameMatched is set only on this path and is otherwise left as the
    // caller had it.
    if (const DWORD direct = pdlFindDeviceFontByName(pdev, face)) {
        if (nameMatched) *nameMatched = TRUE;
        return becomeCurrentFont(pdev, face, direct);
    }
    const PdlFontState& fonts = *pdev->pFontState;
    // The face name is read directly from the metrics below, so its offset must lie inside the
    // structure.
    if (!fonts.pSubstTable || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis) return 0;
    const auto* wideFace = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    const WCHAR* paired = pdlLookupSubst(fonts.pSubstTable, fonts.cchSubstTable, wideFace);
    if (!paired) return 0;
    Name device;
    // The length of -1 includes the terminator. A paired name too long for the buffer makes the
    // conversion return 0, so it is refused, not cut.
    const int written = WideCharToMultiByte(CP_ACP, 0, paired, -1, device, static_cast<int>(sizeof device), nullptr, nullptr);
    if (written <= 0) return 0;
    device[kMaxPsFontName] = 0;
    // A paired name the printer does not have gives index 0, which leaves the current font name
    // alone.
    return becomeCurrentFont(pdev, device, pdlFindDeviceFontByName(pdev, device));
}

}  // namespace pscore
