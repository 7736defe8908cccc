/*
 * Brings the private fields of a settings buffer into the values the driver accepts, changing the
 * buffer in place. A table gives each field a rule by name, and the layout supplies its offset and
 * size. validatePrivateFields walks the table and mendField sends each entry to the helper for its
 * kind: integers, paper sizes, 8-bit text, wide text or the colour adjustment. Integers and colour
 * members out of range are replaced from the host's defaults, while text loses only the characters
 * its use does not allow. Limits that depend on the model or on the user papers are worked out at
 * the time of the call.
 */
#include "devmode/private_fields.h"

#include "devmode/value_lists.h"
#include "settings/field_layout.h"
#include "settings/finishing_choices.h"
#include "settings/model_services.h"
#include "settings/setting_codes.h"
#include <win/engraster.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace ds {
namespace {

using R = PrivateRule;

// As an upper limit this leaves only negative values out of range.
constexpr LONG kAny = INT_MAX;

// The ranges: the generator's value remaps and template choices, the
// recorder's finishing maps, the property sheets' controls.
constexpr PrivateFieldRule kRules[] = {
    {"iOrientation", R::Range, 0, 2},
    {"iPaperSize", R::Paper},
    {"iPaperWidth", R::PaperWidth},
    {"iPaperHeight", R::PaperHeight},
    {"iCopies", R::Range, 1, 9999},
    {"iPaperSource", R::Tray},
    {"iColour", R::Range, 0, 2},
    {"iDuplex", R::Range, 0, 3},
    {"iTTOption", R::Range, 0, 6},
    {"iCollate", R::Range, 0, 1},
    {"iICMMethod", R::Range, 0, 4},
    {"iICMIntent", R::Range, 0, 4},
    {"iMediaType", R::Range, 0, 12},
    {"iDitherType", R::Range, 0, 16},
    {"iResolution", R::Range, 0, 0},
    {"fEdge2Edge", R::Range, 0, 1},
    {"iScale", R::Range, 10, 400},
    {"iScalePosition", R::FinishingRange, 0, 8},
    {"fMirror", R::Range, 0, 1},
    {"fNegative", R::Range, 0, 1},
    {"wRotation", R::Range, 0, 3},
    {"iPaperDest", R::Range, 0, 15},
    {"iMultiImage", R::FinishingRange, 0, 4},
    {"iMultiPaperSize", R::Paper},
    {"iMultiPaperInd", R::Paper},
    {"fMultiScale", R::Range, 0, 1},
    {"fMultiSeparatorLines", R::Range, 0, 1},
    {"iMacroID", R::Range, 0, 0xffff},
    {"iMacroMode", R::Range, 0, 2},
    {"fMacroQuery", R::Range, 0, 1},
    {"coloradj", R::ColourAdjustment},
    {"fEMFEnabled", R::Range, 0, 1},
    {"fDownloadingFont", R::Range, 0, 1},
    {"szMacro", R::WidePath},
    {"iMacroDest", R::Range, 0, 2},
    {"iOutputDestination", R::Range, 0, 1},
    {"szFileName", R::WidePath},
    {"fSendHeader", R::Range, 0, 1},
    {"fErrHandler", R::Range, 0, 1},
    {"fPassThrough", R::Range, 0, 1},
    {"fDSC", R::Range, 0, 2},
    {"iPageSizePolicy", R::Range, 0, 2},
    {"fPerPage", R::Range, 0, 1},
    {"fPageProtect", R::Range, 0, 1},
    {"fLZW", R::Range, 0, 2},
    {"fCompressBitmaps", R::Range, 0, 1},
    {"fOutputProtocol", R::Range, 0, 3},
    {"iBPP", R::Range, 0, 3},
    {"fBitmapSmoothing", R::Range, 0, 1},
    {"iRedLevel", R::Range, -100, 100},
    {"iGreenLevel", R::Range, -100, 100},
    {"iBlueLevel", R::Range, -100, 100},
    {"iBright", R::Range, -100, 100},
    {"iContrast", R::Range, -100, 100},
    {"iColourAtDriver", R::Range, 0, 1},
    {"iColourModel", R::Range, 0, 1},
    {"fAllColoursToBlack", R::Range, 0, 1},
    {"fRotatedLandscape", R::Range, 0, 1},
    {"iMacroFileSize", R::Range, 0, kAny},
    {"fPSLev3", R::Range, 0, 1},
    {"fMirrorHorizontal", R::Range, 0, 1},
    {"fMirrorVertical", R::Range, 0, 1},
    {"iPaperOutput", R::Range, 0, 13},
    {"iDSScreenFrequency", R::Range, 10, 10000},   // tenths of a line per inch
    {"iDSScreenAngle", R::Range, 0, 3600},         // tenths of a degree
    {"iBitmapCompression", R::Range, 0, 3},
    {"iJPEGCompression", R::Range, 0, 5},
    {"iTokenisedPS", R::Range, 0, 1},
    {"iFlateCompressionLevel", R::Range, 0, 9},
    {"iIDC_PRINTQUALITY", R::Range, 0, 0xffff},
    {"iJFOption", R::FinishingRange, 0, 7},
    {"iPrnOrder", R::FinishingRange, 0, 3},
    {"iFaceUpTray", R::Range, 0, 1},
    {"iRepeatCount", R::Range, 0, 9999},
    {"fInstructionPage", R::Range, 0, 1},
    {"iBorderType", R::FinishingRange, 0, 1},
    {"iScaleFactor", R::FinishingRange, 50, 400},
    {"iScaledPageFactor", R::Range, 10, 400},
    {"iPosterScaleFactor", R::Range, 100, 1000},
    {"fRightToLeft", R::Range, 0, 1},
    {"fScaleBorders", R::Range, 0, 1},
    {"iPageLayout", R::FinishingRange, 0, 5},
    {"iPageChange", R::Range, 0, 5},
    {"iGutter", R::Range, 0, 10000},
    {"iCreep", R::Range, 0, 10000},
    {"iSignature", R::Range, 0, 1000},
    {"iPosterType", R::Range, 0, 16},
    {"iPosterOverlap", R::FinishingRange, 0, 150},
    {"iFillSignature", R::Range, 0, 1},
    {"iSizeUnitsCombo", R::Range, 0, 2},
    {"iSizeUnits", R::Range, 0, 2},
    {"iRotationRule", R::Range, 0, 0},
    {"JPEGQuality", R::Range, 0, 100},
    {"JPEGSpeed", R::Range, 0, 2},
    {"JPEGSmoothing", R::Range, 0, 100},
    {"iJFWatermarkOnLogical", R::Range, 0, 1},
    {"iOrientationSD", R::Range, 0, 2},
    {"iPaperSizeSD", R::Paper},
    {"fEdge2EdgeSD", R::Range, 0, 1},
    {"iStartDoc", R::Range, 0, 1},
    {"ControlD", R::Range, 0, 3},
    {"iPJLCommand", R::Range, 0, 1},
    {"iReversePrintJob", R::Range, 0, 1},
    {"iQueryConfidential", R::Range, 0, 1},
    {"iRetentionList", R::Range, 0, 3},
    {"szPinNumber", R::PjlText},
    {"iJobEndNotify", R::Range, 0, 1},
    {"szAccountNumber", R::PjlText},
    {"szUserName", R::PjlText},
    {"szJobName", R::PjlText},
    // Sent as a quoted value, or (iIPAddressEnable 0) as a raw PJL line
    // that the job header checks before it writes it.
    {"szIPAddress", R::PjlLine},
    {"iIPAddressEnable", R::Range, 0, 1},
    {"szDriverName", R::PjlText},
    {"szPCName", R::PjlText},
    {"iPamphlet", R::Range, 0, 1},
    {"iStaple", R::Range, 0, 3},
    {"iPunch", R::Range, 0, 1},
    {"iUserSettings", R::Range, 0, 0xffff},
    {"fFitToPageCheckBox", R::Range, 0, 1},
    {"iMarginShift", R::Range, 0, 3},
    {"fEnableCharSubst", R::Range, 0, 1},
    {"fDiffFirstPaperCheckBox", R::Range, 0, 1},
    {"fDiffFirstDuplex", R::Range, 0, 1},
    {"iDiffFirstPaperType", R::Range, 0, 14},
    {"fIleaveCheckBox", R::Range, 0, 1},
    {"iInterRadioList", R::Range, 0, 1},
    {"iInterleaveType", R::Range, 0, 12},
    {"lpmcb", R::Cleared},
    {"iProcFlag", R::Range, 0, kAny},
    {"szSettingName", R::PjlText},
    {"bUntitledFlag", R::Range, 0, 1},
    {"iUserSettingsHook", R::Range, 0, kAny},
    {"iCustomPaperFlag", R::Range, 0, 1},
    {"iRecUnitsRadioButton", R::Range, 0, 2},
    {"fPhotoEnhancement", R::Range, 0, 1},
    {"iETech", R::Range, 0, 1},
    {"iEconomode", R::Range, 0, 1},
    {"iBindingEdge", R::Range, 0, 2},
    {"iUseIDAlways", R::Range, 0, 1},
    {"fRotate180", R::Range, 0, 1},
    {"iDSFontSource", R::Range, 0, 3},
    {"iDSDownloadFontFmt", R::Range, 0, 3},
    {"iDevModeCheck", R::Range, 0, kAny},
    {"PamphletCheck", R::Range, 0, 1},
    {"bRegionCheck", R::Range, 0, 1},
    // A whole PJL line, written only when it has the driver's own form.
    {"szStartTime", R::PjlLine},
    {"fStartDocPost", R::Range, 0, 1},
};

// Looks a field up by name in the DEVMODE layout. An unknown name gives a field whose own name is
// null, which everyRuleNamesAField tests for.
constexpr PlacedField placed(std::string_view name) { return layout_detail::find(kDevmodeLayout, name); }

// Checks the whole table before any of it is used, because mendField takes offset and size from
// the layout without testing the lookup again.
bool everyRuleNamesAField() {
    for (const PrivateFieldRule& r : kRules)
        if (placed(r.name).name == nullptr) return false;
    return true;
}

// A rule's field as a view code (the DEVMODE block, its byte offset).
DWORD codeOf(const PlacedField& f) { return f.offset; }

// Answers the upper limit and sets low on the way. The model's own finishing choice replaces both
// limits of the table when one has the field's name; without one the table's limits hold.
LONG finishingHigh(const HostObject& host, const PrivateFieldRule& r, LONG& low) {
    for (const FinishingChoice& c : finishingChoices(host.iModelIndex))
        if (c.name == r.name) {
            low = c.low;
            return c.high;
        }
    low = r.low;
    return r.high;
}

// The inclusive range of an integer rule, or false for a rule that is not one.
bool rangeOf(const HostObject& host, const SettingsView& b, const PrivateFieldRule& r, LONG& low, LONG& high) {
    const ModelRecord& m = *host.pModelRecord;
    switch (r.rule) {
    case R::Range: low = r.low, high = r.high; return true;
    // The call fills low as well as giving high.
    case R::FinishingRange: high = finishingHigh(host, r, low); return true;
    // Trays are indexes from 0, so the last valid value is one below the count.
    case R::Tray: low = 0, high = trayCount(m) - 1; return true;
    // Covers the same joined index that the paper conversion uses, model papers and then user
    // papers: 20 model papers and one user paper allow 0 to 20. The sum becomes a LONG before 1 is
    // taken off, so with no papers high is -1 and not a huge unsigned number.
    case R::Paper: low = 0, high = static_cast<LONG>(modelPapers(m).size() + userPaperCount(host)) - 1; return true;
    default: (void)b; return false;
    }
}

// Leaves a value in range alone, else takes the default, else the low limit if the default is out
// of range too. For a range of 10 to 400, a value of 500 becomes the default 100, or 10 if the
// default were 0. When high is below low nothing fits, and low is written.
void mendRange(const SettingsView& b, const SettingsView& defaults, DWORD code, LONG low, LONG high) {
    const LONG v = b.read32(code);
    if (v >= low && v <= high) return;
    const LONG fallback = defaults.read32(code);
    b.write32(code, fallback >= low && fallback <= high ? fallback : low);
}

// The defaults' 0 (no custom size yet) stays; any other size is one the
// model can print.
void mendPaperSize(const HostObject& host, const SettingsView& b, const SettingsView& defaults, DWORD code, bool width) {
    const ModelRecord& m = *host.pModelRecord;
    // Tested before the clamp, which would otherwise raise a default of 0 to the smallest paper.
    if (b.read32(code) == defaults.read32(code)) return;
    const LONG a = width ? m.smallestPaper.width : m.smallestPaper.height;
    const LONG z = width ? m.largestPaper.width : m.largestPaper.height;
    // Unlike mendRange, this moves a size to the nearest limit and not to the default. The limits
    // are put in order first because std::clamp needs low not above high.
    b.write32(code, std::clamp(b.read32(code), std::min(a, z), std::max(a, z)));
}

// Decides byte by byte what PJL text may hold. Control bytes and 0x7f are refused, and bytes from
// 0x80 up are kept. A double quote ends a quoted PJL string, so it passes only with lines set,
// together with carriage return and line feed, for fields that hold a whole PJL line. Tab and
// escape are refused either way.
bool pjlByte(BYTE c, bool lines) {
    if (lines && (c == '\r' || c == '\n' || c == '"')) return true;
    return c >= 0x20 && c != 0x7f && c != '"';
}

// 8-bit text: the bytes its use allows up to the first 0, then zeros to
// the field's end, the last byte always 0.
void mendText(BYTE* text, DWORD size, bool lines) {
    if (size == 0) return;
    DWORD kept = 0;
    // Closes the gaps in place; kept does not run ahead of i, so no unread byte is overwritten.
    // The bytes a, quote, b, 0, x become a, b and then zeros without lines: the quote is dropped
    // and the x after the end is erased.
    for (DWORD i = 0; i + 1 < size && text[i] != 0; ++i)
        if (pjlByte(text[i], lines)) text[kept++] = text[i];
    std::memset(text + kept, 0, size - kept);
}

// Refuses control characters in both uses. A path also loses the characters Windows does not allow
// in file names, but keeps the colon and the slashes, since the field holds a whole path and not
// one name.
bool wideAllowed(WCHAR c, bool path) {
    if (c < 0x20 || c == 0x7f) return false;
    return !path || std::u16string_view(u"\"<>|?*").find(c) == std::u16string_view::npos;
}

void mendWide(BYTE* text, DWORD size, bool path) {
    // Size is in bytes. An odd last byte belongs to no character, but the final memset still
    // clears it.
    const DWORD units = size / 2;
    if (units == 0) return;
    DWORD kept = 0;
    for (DWORD i = 0; i + 1 < units; ++i) {
        WCHAR c;
        // Characters are copied with memcpy because text is a byte pointer and need not be aligned
        // for WCHAR.
        std::memcpy(&c, text + 2 * i, 2);
        if (c == 0) break;
        if (wideAllowed(c, path)) std::memcpy(text + 2 * kept++, &c, 2);
    }
    // Clears everything after the kept characters. The loop stops one unit early, so there is
    // always room for the ending 0.
    std::memset(text + 2 * kept, 0, size - 2 * kept);
}

// COLORADJUSTMENT's documented limits; a member outside them takes the
// default's value.
void mendColourAdjustment(BYTE* at, const BYTE* fallback) {
    // Works on local copies, since the field's place in the buffer need not suit the structure's
    // alignment.
    COLORADJUSTMENT ca, def;
    std::memcpy(&ca, at, sizeof ca);
    std::memcpy(&def, fallback, sizeof def);
    // The limits are long and the members are 16-bit, some signed and some not. Comparing as long
    // keeps the value of both kinds, so 65000 and -100 are each judged correctly.
    auto keep = [](auto& v, auto d, long low, long high) {
        if (v < low || v > high) v = d;
    };
    // The size member is set outright and not checked, whatever the buffer held.
    ca.caSize = sizeof ca;
    // 0 to 3 covers the two flag bits and both together.
    keep(ca.caFlags, def.caFlags, 0, 3);
    keep(ca.caIlluminantIndex, def.caIlluminantIndex, 0, 8);
    keep(ca.caRedGamma, def.caRedGamma, 2500, 65000);
    keep(ca.caGreenGamma, def.caGreenGamma, 2500, 65000);
    keep(ca.caBlueGamma, def.caBlueGamma, 2500, 65000);
    keep(ca.caReferenceBlack, def.caReferenceBlack, 0, 4000);
    keep(ca.caReferenceWhite, def.caReferenceWhite, 6000, 10000);
    keep(ca.caContrast, def.caContrast, -100, 100);
    keep(ca.caBrightness, def.caBrightness, -100, 100);
    keep(ca.caColorfulness, def.caColorfulness, -100, 100);
    keep(ca.caRedGreenTint, def.caRedGreenTint, -100, 100);
    std::memcpy(at, &ca, sizeof ca);
}

// Mends one field, reading nothing else from the buffer, so the order of the table does not affect
// the result. Integer rules go through rangeOf first; the switch takes the rules for which it
// answers false.
void mendField(const HostObject& host, const SettingsView& b, const SettingsView& defaults, const PrivateFieldRule& r) {
    const PlacedField f = placed(r.name);
    // Text, cleared and colour fields are handled as raw bytes from here, while integers and paper
    // sizes go through the view by code.
    BYTE* at = b.data() + f.offset;
    LONG low = 0, high = 0;
    if (rangeOf(host, b, r, low, high)) return mendRange(b, defaults, codeOf(f), low, high);
    switch (r.rule) {
    case R::PaperWidth: return mendPaperSize(host, b, defaults, codeOf(f), true);
    case R::PaperHeight: return mendPaperSize(host, b, defaults, codeOf(f), false);
    case R::PjlText: return mendText(at, f.size, false);
    case R::PjlLine: return mendText(at, f.size, true);
    case R::WideName: return mendWide(at, f.size, false);
    case R::WidePath: return mendWide(at, f.size, true);
    // Zeroed in full whatever it holds; the defaults are not consulted.
    case R::Cleared: std::memset(at, 0, f.size); return;
    // The defaults have the same layout as the buffer, so one offset finds the field in both.
    case R::ColourAdjustment: return mendColourAdjustment(at, defaults.data() + f.offset);
    default: return;
    }
}

}  // namespace

// The span points at the constant table, so it stays valid for the whole run.
std::span<const PrivateFieldRule> privateFieldRules() { return kRules; }

// Leaves the buffer untouched if a rule names no field, or if the host has no model record or no
// defaults, since the ranges and replacements depend on them.
void validatePrivateFields(const HostObject& host, const SettingsView& buffer) {
    // The table is constant, so it is checked once, on the first call, and the answer is kept.
    static const bool named = everyRuleNamesAField();
    if (!named || host.pModelRecord == nullptr || host.pDefaults == nullptr) return;
    const SettingsView defaults = hostView(host, host.pDefaults);
    // These two names are not in the table and are mended here as plain wide text, which keeps
    // characters that a path would lose.
    for (const char* name : {"szDeviceName", "szPortName"}) {
        const PlacedField f = placed(name);
        mendWide(buffer.data() + f.offset, f.size, false);
    }
    for (const PrivateFieldRule& r : kRules) mendField(host, buffer, defaults, r);
}

}  // namespace ds
