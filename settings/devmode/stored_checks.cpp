/*
 * Judges stored settings without changing them. The two DEVMODE checks let validatePrivateFields
 * mend a copy and compare it with the original: a value the mending would alter is one its rule
 * refuses. storedDevmodePasses goes on to the public fields, first against the model's lists and
 * then against a second mending of the same copy. The printer area behind iPrinterBlockOffset is
 * held to the table of ranges and paths instead.
 */
#include "settings/stored_checks.h"

#include "devmode/private_fields.h"
#include "devmode/value_lists.h"
#include "settings/field_layout.h"
#include "settings/merge.h"
#include "settings/printer_memory.h"
#include "settings/setting_access.h"
#include "settings/setting_codes.h"

#include <climits>
#include <cstring>
#include <vector>

namespace ds {
namespace {

// The printer properties' choices: the units page's radio groups, check
// boxes and lists, the PostScript page's flags and the header dialog.
constexpr StoredAreaRule kAreaRules[] = {
    {"iDuplexUnit", 0, 1},      {"iCollateUnit", 0, 1},     {"szDefaultDir", 0, kStoredPath},
    {"iDownloadFontFmt", 0, 2}, {"fUsePrinterFonts", 0, 1}, {"fSubstituteFonts", 0, 1},
    {"iHeaderDestination", 0, 1}, {"szHeaderFilename", 0, kStoredPath}, {"fUseSystemHalftoning", 0, 1},
    {"fSlowFonts", 0, 1},       {"fJobControl", 0, 1},      {"iDrawerUnit", 0, 3},
    {"fBypassUnit", 0, 1},      {"iFinisherUnit", 0, 2},    {"fSaddleUnit", 0, 1},
    {"fCopierUnit", 0, 1},      {"fPunchUnit", 0, 4},       {"fScannerUnit", 0, 1},
    {"iHiCapFeeder", 0, 1},     {"iEnvFeed", 0, 1},         {"fHideJFPlayer", 0, 1},
};

// Looks at the units up to the first NUL only, so an empty path passes and bytes behind the NUL do
// not count. In a field of 8 bytes (4 units) "abc" and its NUL pass, while four letters fail.
bool pathPasses(const BYTE* at, DWORD size) {
    const DWORD units = size / 2;
    for (DWORD i = 0; i < units; ++i) {
        WCHAR c;
        std::memcpy(&c, at + 2 * i, 2);
        if (c == 0) return true;
        if (c < 0x20 || c == 0x7f || std::u16string_view(kPathRefusedCharacters).find(c) != std::u16string_view::npos)
            return false;
    }
    return false;  // not terminated inside its field
}

// A model without the list sets no limit, so every value passes; a list that is there but has no
// rows refuses every value.
bool listedPublic(const ValuePair* list, WORD value) { return list == nullptr || isListed(list, value); }

// A paper source is none (0) or one of the model's trays, installed or
// not: a unit taken off since is the checks' to settle, not damage.
bool modelTray(const ModelRecord& r, WORD binId) {
    if (binId == 0) return true;
    for (LONG i = 0; i < trayCount(r); ++i)
        if (r.pTrays[i].binId == binId) return true;
    return false;
}

}  // namespace

// The whole of iSettingsSize bytes is copied before anything is judged, so settings must point to
// a full buffer, not just to a DEVMODE.
bool storedDevmodePasses(const HostObject& host, const BYTE* settings) noexcept {
    if (host.pModelRecord == nullptr || host.pDefaults == nullptr || settings == nullptr) return false;
    try {
        std::vector<BYTE> mended(settings, settings + host.iSettingsSize);
        const SettingsView view = hostView(host, mended.data());
        validatePrivateFields(host, view);
        // The comparison stops at iPrinterBlockOffset: the printer area has its own check,
        // storedPrinterAreaPasses.
        if (std::memcmp(mended.data(), settings, host.iPrinterBlockOffset) != 0) return false;
        const ModelRecord& r = *host.pModelRecord;
        // The cast only satisfies the view's type; b is read from and never written here, so the
        // caller's const bytes stay as they are.
        const SettingsView b = hostView(host, const_cast<BYTE*>(settings));
        // Taken as signed 16-bit values: 0xFFFF counts as -1 and falls below the lower bound.
        const LONG copies = static_cast<SHORT>(b.read16(devmodeCode("dmCopies")));
        const LONG scale = static_cast<SHORT>(b.read16(devmodeCode("dmScale")));
        if (!listedPublic(r.pOrientationValues, b.read16(devmodeCode("dmOrientation"))) ||
            !listedPublic(r.pColourValues, b.read16(devmodeCode("dmColor"))) || copies < 1 || copies > 9999 ||
            scale < 10 || scale > 400)
            return false;
        if (!listedPublic(r.pResolutionValues, b.read16(devmodeCode("dmPrintQuality"))) ||
            !listedPublic(r.pResolutionValues, b.read16(devmodeCode("dmYResolution"))) ||
            !listedPublic(r.pDuplexValues, b.read16(devmodeCode("dmDuplex"))) ||
            !listedPublic(r.pCollateValues, b.read16(devmodeCode("dmCollate"))) ||
            !modelTray(r, b.read16(devmodeCode("dmDefaultSource"))))
            return false;
        // The public fields an application's DEVMODE is brought into (paper,
        // duplex, TrueType option, collation): each kept as it is.
        validatePublicFields(host, view);
        // By now view holds the copy mended twice and b the stored bytes. Only these five codes
        // are compared, so a change validatePublicFields makes to another field does not fail the
        // check.
        for (const DWORD code : {devmodeCode("dmPaperSize"), devmodeCode("dmDuplex"), devmodeCode("dmTTOption"),
                                 devmodeCode("dmCollate"), devmodeCode("dmCopies")})
            if (view.read16(code) != b.read16(code)) return false;
        return true;
    } catch (...) {
        // An exception must not leave a noexcept function; settings that could not be checked
        // count as not passing.
        return false;
    }
}

// Judges the named codes alone: damage in other private fields is mended in the copy but does not
// count, and an empty list of codes passes.
bool storedFieldsPass(const HostObject& host, const BYTE* settings, std::span<const DWORD> codes) noexcept {
    if (host.pModelRecord == nullptr || host.pDefaults == nullptr || settings == nullptr) return false;
    try {
        std::vector<BYTE> mended(settings, settings + host.iSettingsSize);
        validatePrivateFields(host, hostView(host, mended.data()));
        const SettingsView before = hostView(host, const_cast<BYTE*>(settings));
        const SettingsView after = hostView(host, mended.data());
        for (DWORD code : codes)
            if (before.read32(code) != after.read32(code)) return false;
        return true;
    } catch (...) {
        return false;
    }
}

// The span refers to a constant array of static storage, so callers may keep it.
std::span<const StoredAreaRule> storedAreaRules() noexcept { return kAreaRules; }

bool storedPrinterAreaPasses(const HostObject& host, const BYTE* settings) noexcept {
    if (settings == nullptr) return false;
    const BYTE* area = settings + host.iPrinterBlockOffset;
    for (const StoredAreaRule& rule : kAreaRules) {
        const PlacedField f = layout_detail::find(kPrinterLayout, rule.name);
        // A rule whose name the printer layout lacks fails the whole check instead of being
        // skipped, so no setting goes unjudged unnoticed.
        if (f.name == nullptr) return false;
        const BYTE* at = area + f.offset;
        // kStoredPath in high marks a path and is no upper bound; it has to be tested first, or
        // the path's first characters would be compared as a number.
        if (rule.high == kStoredPath) {
            if (!pathPasses(at, f.size)) return false;
            continue;
        }
        LONG value = 0;
        std::memcpy(&value, at, sizeof value);
        // Both bounds belong to the range: iDrawerUnit passes with 3 and fails with 4.
        if (value < rule.low || value > rule.high) return false;
    }
    // The memory setting is an index into kPrinterMemory, so its bound comes from that table's
    // count and not from kAreaRules: with 5 rows, 0 to 4 pass.
    LONG memory = 0;
    std::memcpy(&memory, area + printerField("iPrinterMemory").offset, sizeof memory);
    return memory >= 0 && static_cast<DWORD>(memory) < kPrinterMemory.count;
}

}  // namespace ds
