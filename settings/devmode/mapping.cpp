/*
 * Translates settings between the public DEVMODE fields and the driver's private fields, both held
 * in one buffer. Going to private, orientation, paper, source, copies and duplex have their own
 * steps, and the rest is converted in line; the way back is a single function. Listed values go
 * through the model record's pair lists, with a fallback for a value the list lacks. Steps read
 * what earlier ones wrote, so their order matters, and both directions end in finishMapping. The C
 * functions at the end expose the whole mappings and the single steps.
 */
#include "settings/mapping.h"

#include "devmode/paper_convert.h"
#include "devmode/value_lists.h"
#include "normalise/normalise.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>

#include <algorithm>

namespace ds {
namespace {

constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kDmOrientation = devmodeCode("dmOrientation");
constexpr DWORD kDmSource = devmodeCode("dmDefaultSource");
constexpr DWORD kDmCopies = devmodeCode("dmCopies");
constexpr DWORD kDmColor = devmodeCode("dmColor");
constexpr DWORD kDmDuplex = devmodeCode("dmDuplex");
constexpr DWORD kDmTTOption = devmodeCode("dmTTOption");
constexpr DWORD kDmYResolution = devmodeCode("dmYResolution");
constexpr DWORD kDmPrintQuality = devmodeCode("dmPrintQuality");
constexpr DWORD kDmCollate = devmodeCode("dmCollate");
// From here on the codes name private fields, while those with Dm in their name above are public.
// In merge.cpp the same short names, such as kOrientation and kCopies, stand for the public
// fields.
constexpr DWORD kOrientation = devmodeCode("iOrientation");
constexpr DWORD kRotated = devmodeCode("fRotatedLandscape");
constexpr DWORD kPaperIndex = devmodeCode("iPaperSize");
constexpr DWORD kPaperSource = devmodeCode("iPaperSource");
constexpr DWORD kCopies = devmodeCode("iCopies");
constexpr DWORD kColour = devmodeCode("iColour");
constexpr DWORD kColourModel = devmodeCode("iColourModel");
constexpr DWORD kDuplex = devmodeCode("iDuplex");
constexpr DWORD kTTOption = devmodeCode("iTTOption");
constexpr DWORD kResolution = devmodeCode("iResolution");
constexpr DWORD kCollate = devmodeCode("iCollate");
constexpr LONG kNoTTFallback = 6;

SettingsView defaultsOf(const HostObject& host) { return hostView(host, host.pDefaults); }
LONG defaultWord(const HostObject& host, DWORD code) { return defaultsOf(host).read16(code); }

// Changes one bit of dmFields in the buffer and keeps the others.
void setFlag(const SettingsView& b, DWORD flag, bool on) {
    const DWORD f = static_cast<DWORD>(b.read32(kFields));
    b.write32(kFields, static_cast<LONG>(on ? f | flag : f & ~flag));
}

// The result is at least 1, even when the limit is 0 or less: 5 copies with a limit of 3 give 3,
// with a limit of 0 give 1, and -2 copies give 1.
LONG clampCopies(LONG copies, LONG limit) { return copies <= 0 ? 1 : std::min(copies, std::max<LONG>(limit, 1)); }

// The bin id the printer offers for a private tray index that names none: the
// defaults' tray when offered, else the first offered tray.
LONG fallbackBin(const HostObject& host, const SettingsView& b) {
    LONG index = findTray(host, b, defaultWord(host, kDmSource), kPrivateToPublic);
    if (index < 0) index = firstAvailableTray(host, b, kPrivateToPublic);
    // With no tray on offer the bin is 0, and pTrays is not indexed.
    return index < 0 ? 0 : static_cast<LONG>(host.pModelRecord->pTrays[index].binId);
}

}  // namespace

// Normalises the settings first, so the model's rule works on the normalised values. The rule's
// result is the answer, or 1 when the model has no rule; caller tells the rule which conversion is
// ending.
LONG finishMapping(const HostObject& host, const SettingsView& b, LONG caller) {
    piNormalizeModelSettings(host, b);
    const RuleProgram* after = host.pModelRecord->pAfterMappingRule;
    return after ? dsEvalRule(&host, after, b.data(), nullptr, caller) : 1;
}

LONG mapOrientation(const HostObject& host, const SettingsView& b) {
    const ModelRecord& r = *host.pModelRecord;
    LONG o = publicToPrivate(r.pOrientationValues, b.read16(kDmOrientation), defaultWord(host, kDmOrientation));
    // Private orientation 2 is the rotated form. Only a non-zero orientation can become 2: a list
    // result of 1 with the flag set gives 2, while 0 stays 0. privateToPublic sets the flag from
    // the same value, so the rotation is kept across a round trip.
    if (o != 0 && b.read32(kRotated) != 0) o = 2;
    b.write32(kOrientation, o);
    return o;
}

LONG mapPaperSize(const HostObject& host, const SettingsView& b) {
    // convertPaper receives the tray by pointer and may change it. Writing it back lets
    // mapPaperSource, which runs next, look up the tray that goes with the paper.
    WORD tray = b.read16(kDmSource);
    const LONG index = convertPaper(host, b, b, kPaperToPrivate, &tray, b.read32(kPaperIndex), nullptr);
    b.write16(kDmSource, tray);
    return index;
}

// Tries the current bin, then the defaults' bin, and settles for index 0 when neither is offered.
// The private field holds a tray index, not a bin id.
LONG mapPaperSource(const HostObject& host, const SettingsView& b) {
    LONG index = findTray(host, b, b.read16(kDmSource), kPublicToPrivate);
    if (index < 0) index = findTray(host, b, defaultWord(host, kDmSource), kPublicToPrivate);
    if (index < 0) index = 0;
    b.write32(kPaperSource, index);
    return index;
}

LONG mapCopies(const HostObject& host, const SettingsView& b) {
    // dmCopies is signed. Without the cast 0xffff would read as 65535 and be cut to the limit;
    // with it the value is -1 and becomes 1.
    const LONG copies = clampCopies(static_cast<SHORT>(b.read16(kDmCopies)), copiesLimit(host, b));
    b.write32(kCopies, copies);
    return copies;
}

LONG mapDuplex(const HostObject& host, const SettingsView& b) {
    const ModelRecord& r = *host.pModelRecord;
    // When duplex is not offered only the public flag is cleared; the private value stays as it
    // was and is returned.
    if (!duplexOffered(host, b)) {
        setFlag(b, DM_DUPLEX, false);
        return b.read32(kDuplex);
    }
    const LONG d = publicToPrivate(r.pDuplexValues, b.read16(kDmDuplex), r.duplex.available);
    b.write32(kDuplex, d);
    setFlag(b, DM_DUPLEX, true);
    return d;
}

// This overload maps the whole buffer; the three-argument calls inside it look up one value in a
// pair list. Paper must come before source, because it can change the bin the source step reads.
LONG publicToPrivate(const HostObject& host, const SettingsView& b) {
    const ModelRecord& r = *host.pModelRecord;
    mapOrientation(host, b);
    mapPaperSize(host, b);
    mapPaperSource(host, b);
    mapCopies(host, b);
    b.write32(kColour, publicToPrivate(r.pColourValues, b.read16(kDmColor), defaultWord(host, kDmColor)));
    mapDuplex(host, b);
    b.write32(kTTOption, publicToPrivate(r.pTrueTypeValues, b.read16(kDmTTOption), r.wTrueTypeCaps));
    b.write32(kResolution, publicToPrivate(r.pResolutionValues, b.read16(kDmYResolution), 0));
    if (collateOffered(host, b)) {
        b.write32(kCollate, publicToPrivate(r.pCollateValues, b.read16(kDmCollate), r.collate.available));
        setFlag(b, DM_COLLATE, true);
    } else {
        setFlag(b, DM_COLLATE, false);
    }
    return finishMapping(host, b, kPublicToPrivate);
}

LONG privateToPublic(const HostObject& host, const SettingsView& b) {
    const ModelRecord& r = *host.pModelRecord;
    // The public colour follows iColourModel, not iColour: any non-zero model gives 2
    // (DMCOLOR_COLOR), and 0 gives 1 (DMCOLOR_MONOCHROME).
    b.write16(kDmColor, b.read32(kColourModel) != 0 ? 2 : 1);
    b.write32(kRotated, b.read32(kOrientation) == 2);
    const LONG resolution = privateToPublic(r.pResolutionValues, b.read32(kResolution), 0);
    b.write16(kDmYResolution, static_cast<WORD>(resolution));
    // When DM_YRESOLUTION is set, dmPrintQuality holds the horizontal resolution, so both fields
    // get the same number. Without the flag it may hold a quality level and is left alone.
    if (b.read32(kFields) & DM_YRESOLUTION) b.write16(kDmPrintQuality, static_cast<WORD>(resolution));
    b.write16(kDmOrientation, static_cast<WORD>(privateToPublic(r.pOrientationValues, b.read32(kOrientation),
                                                                defaultWord(host, kDmOrientation))));
    const LONG tray = b.read32(kPaperSource);
    // The private tray is used as an index into pTrays only after trayAvailable accepts it.
    const LONG bin = trayAvailable(host, b, tray, kPrivateToPublic) ? static_cast<LONG>(r.pTrays[tray].binId)
                                                                    : fallbackBin(host, b);
    b.write16(kDmSource, static_cast<WORD>(bin));
    // The bin must be stored before this step, since the paper conversion starts from it and may
    // replace it.
    WORD source = b.read16(kDmSource);
    convertPaper(host, b, b, kPaperToPublic, &source, b.read32(kPaperIndex), nullptr);
    b.write16(kDmSource, source);
    b.write16(kDmCopies, static_cast<WORD>(clampCopies(b.read32(kCopies), copiesLimit(host, b))));
    const bool duplex = duplexOffered(host, b);
    // When duplex is not offered dmDuplex keeps its old value, and the cleared flag marks it as
    // not in use. Collate below follows the same rule.
    if (duplex) b.write16(kDmDuplex, static_cast<WORD>(privateToPublic(r.pDuplexValues, b.read32(kDuplex), r.duplex.available)));
    setFlag(b, DM_DUPLEX, duplex);
    const bool collate = collateOffered(host, b);
    if (collate) b.write16(kDmCollate, static_cast<WORD>(privateToPublic(r.pCollateValues, b.read32(kCollate), r.collate.available)));
    setFlag(b, DM_COLLATE, collate);
    b.write16(kDmTTOption, static_cast<WORD>(privateToPublic(r.pTrueTypeValues, b.read32(kTTOption), kNoTTFallback)));
    return finishMapping(host, b, kPrivateToPublic);
}

}  // namespace ds

namespace {
// The type of F selects the two-argument overload, which is how publicToPrivate can be named here
// although a list lookup shares its name. A missing host, record or buffer gives 0, which can also
// be a regular result, such as tray index 0.
template <LONG (*F)(const ds::HostObject&, const ds::SettingsView&)>
LONG onBuffer(const ds::HostObject* host, BYTE* buffer) {
    if (host == nullptr || host->pModelRecord == nullptr || buffer == nullptr) return 0;
    return F(*host, ds::hostView(*host, buffer));
}
}  // namespace

extern "C" LONG dsPublicToPrivate(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::publicToPrivate>(h, b); }
extern "C" LONG dsPrivateToPublic(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::privateToPublic>(h, b); }
extern "C" LONG dsMapOrientation(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::mapOrientation>(h, b); }
extern "C" LONG dsMapPaperSize(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::mapPaperSize>(h, b); }
extern "C" LONG dsMapPaperSource(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::mapPaperSource>(h, b); }
extern "C" LONG dsMapCopies(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::mapCopies>(h, b); }
extern "C" LONG dsMapDuplex(const ds::HostObject* h, BYTE* b) noexcept { return onBuffer<ds::mapDuplex>(h, b); }
